// Program entry: runs start-up on the one application object and ends.
#include <windows.h>

#include "app/SelectApp.h"

namespace {
SelectApp theApp;
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // Nothing may escape as a crash: start-up refuses silently, and the exit status means nothing
  // to the status tool that started us.
  try {
    theApp.InitInstance();
  } catch (...) {
  }
  return 0;
}
