// Console program entry: runs one command on the one application object, which hands a command
// for many printers on to the fleet.
#include <windows.h>

#include "cmd/CmdApp.h"
#include "fleet/FleetRun.h"
#include "platform/Unicode.h"

namespace {

std::unique_ptr<FleetCommand> NewFleet(const CmdArguments& args, ULONGLONG start, const console::OutputStream& out,
                                       ConsoleLine& errLine, platform::TraceLog& trace) {
  return std::make_unique<FleetRun>(args, start, out, errLine, trace);
}

// Registers the console's control handler as it is constructed (ConsoleControl), and stops it
// reaching the object before the object is destroyed.
CmdApp theApp(NewFleet);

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
