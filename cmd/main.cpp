// Console program entry: runs one command on the one application object.
#include <windows.h>

#include "cmd/CmdApp.h"
#include "platform/Unicode.h"
#include "printer/ChannelLibraryScope.h"

namespace {

CmdApp theApp;

// The console calls this on a thread of its own.
BOOL WINAPI OnConsoleControl(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return theApp.OnConsoleBreak() ? TRUE : FALSE;
  return FALSE;
}

}  // namespace

int main() {
  // A process started in a new process group ignores Ctrl+C until it asks for it.
  ::SetConsoleCtrlHandler(nullptr, FALSE);
  ::SetConsoleCtrlHandler(&OnConsoleControl, TRUE);
  // The main thread's use of the channel library ends before main returns, never as the
  // process ends.
  ChannelLibraryScope channelLibrary;
  int code = ExitLoadFailed;
  try {
    code = theApp.Run(platform::Utf8(::GetCommandLineW()));
  } catch (...) {
    // An exhausted heap: the load cannot be finished.
  }
  return code;
}
