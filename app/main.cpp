// Program entry: runs start-up on the one application object and ends.
#include <windows.h>

#include "app/SelectApp.h"
#include "printer/ChannelLibraryScope.h"

namespace {
SelectApp theApp;
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // The main thread's use of the channel library ends before WinMain returns, never as the
  // process ends.
  ChannelLibraryScope channelLibrary;
  // Nothing may escape as a crash: start-up refuses silently, and the exit status means nothing
  // to the status tool that started us.
  try {
    theApp.InitInstance();
  } catch (...) {
  }
  return 0;
}
