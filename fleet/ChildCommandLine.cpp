// ChildCommandLine: the command line of one printer's run inside a fleet run.
#include "fleet/ChildCommandLine.h"

// Turns the fleet's command into the arguments of one printer's single run. CommandFor copies the
// command and, where each printer has its own preset, puts the row's number and name in place of
// the fleet's. ChildArguments asks it for the preset only for select and ensure, so the other
// verbs get no preset option.
CmdArguments CommandFor(const CmdArguments& fleet, const FleetPrinter& printer) {
  CmdArguments command = fleet;
  if (fleet.TakesOwnPresets()) {
    command.number = printer.number;
    command.presetName = printer.presetName;
    command.nameGiven = !printer.presetName.empty();
  }
  return command;
}

std::vector<std::string> ChildArguments(const CmdArguments& fleet, const FleetPrinter& printer, int timeoutSeconds) {
  std::vector<std::string> args = {CmdVerbWord(fleet.verb), "/P", printer.printer, "/M", printer.model};
  if (!printer.port.empty()) args.insert(args.end(), {"/O", printer.port});
  if (fleet.verb == CmdVerb::Select || fleet.verb == CmdVerb::Ensure) {
    const CmdArguments command = CommandFor(fleet, printer);
    // A negative number adds no /N, while 0 does; a command with a name alone thus gives /NAME by
    // itself.
    if (command.number >= 0) args.insert(args.end(), {"/N", std::to_string(command.number)});
    if (command.nameGiven) args.insert(args.end(), {"/NAME", command.presetName});
    args.emplace_back("/YES");
    if (fleet.whatIf) args.emplace_back("/WHATIF");
  }
  args.insert(args.end(), {"/FORMAT", "json"});
  if (!fleet.traceFile.empty()) args.insert(args.end(), {"/TRACE", fleet.traceFile});
  if (timeoutSeconds > 0) args.insert(args.end(), {"/TIMEOUT", std::to_string(timeoutSeconds)});
  return args;
}
