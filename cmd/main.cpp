// Console program entry: runs one command on the one application object.
#include <windows.h>

#include "cmd/CmdApp.h"
#include "platform/Unicode.h"

namespace {

// Registers the console's control handler as it is constructed (ConsoleControl), and stops it
// reaching the object before the object is destroyed.
CmdApp theApp;

}  // namespace

int main() {
  int code = ExitLoadFailed;
  try {
    code = theApp.Run(platform::Utf8(::GetCommandLineW()));
  } catch (...) {
    // An exhausted heap: the load cannot be finished.
  }
  return code;
}
