// FleetCommand: a command for many printers (/INVENTORY or /ALL), which the console program hands
// on to the fleet (fleet/, a layer above this one): it starts each printer's single run as a
// child process and never calls the printer's library itself.
#pragma once
#include <windows.h>

#include <memory>

struct CmdArguments;
class ConsoleLine;
namespace console {
class OutputStream;
}
namespace platform {
class TraceLog;
}

class FleetCommand {
 public:
  FleetCommand() = default;
  virtual ~FleetCommand() = default;
  FleetCommand(const FleetCommand&) = delete;
  FleetCommand& operator=(const FleetCommand&) = delete;

  // Reads the printers, asks first where the command needs it, runs every printer, writes the
  // report; the fleet's exit code.
  virtual int Run() = 0;
  // Ctrl+C, from the console's thread. False: the fleet is at its question, and the program has
  // to end at once.
  virtual bool OnBreak() = 0;
  // The time bound is out, from the watchdog's thread. True: the fleet is at its question, which
  // no bound reaches, and the program has to end there.
  virtual bool OnTimeUp() = 0;
};

// Makes the fleet of a command line; the program's entry point hands it to the application.
// Standard error is written through errLine only; the time bound counts from start
// (GetTickCount64).
using NewFleetCommand = std::unique_ptr<FleetCommand> (*)(const CmdArguments& args, ULONGLONG start,
                                                          const console::OutputStream& out, ConsoleLine& errLine,
                                                          platform::TraceLog& trace);
