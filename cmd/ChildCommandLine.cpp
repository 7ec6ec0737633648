// ChildCommandLine: the command line of one printer's run inside a fleet run.
#include "cmd/ChildCommandLine.h"

namespace {

const char* VerbWord(CmdVerb verb) {
  switch (verb) {
    case CmdVerb::List:
      return "list";
    case CmdVerb::Current:
      return "current";
    case CmdVerb::Select:
      return "select";
    case CmdVerb::Ensure:
      return "ensure";
    case CmdVerb::Help:
    case CmdVerb::Version:
      break;
  }
  return "";
}

}  // namespace

std::string QuoteArgument(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) return arg;
  std::string out = "\"";
  size_t slashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++slashes;
      continue;
    }
    // Backslashes count only before a quote: there each one is doubled, and the quote escaped.
    out.append(c == '"' ? slashes * 2 + 1 : slashes, '\\');
    slashes = 0;
    out += c;
  }
  // Before the closing quote, too.
  out.append(slashes * 2, '\\');
  return out + "\"";
}

std::vector<std::string> ChildArguments(const CmdArguments& fleet, const FleetPrinter& printer, int timeoutSeconds) {
  std::vector<std::string> args = {VerbWord(fleet.verb), "/P", printer.printer, "/M", printer.model};
  if (!printer.port.empty()) args.insert(args.end(), {"/O", printer.port});
  if (fleet.verb == CmdVerb::Select || fleet.verb == CmdVerb::Ensure) {
    if (fleet.nameGiven) {
      args.insert(args.end(), {"/NAME", fleet.presetName});
    } else {
      args.insert(args.end(), {"/N", std::to_string(fleet.number)});
    }
    args.emplace_back("/YES");
  }
  args.insert(args.end(), {"/FORMAT", "json"});
  if (!fleet.traceFile.empty()) args.insert(args.end(), {"/TRACE", fleet.traceFile});
  if (timeoutSeconds > 0) args.insert(args.end(), {"/TIMEOUT", std::to_string(timeoutSeconds)});
  return args;
}

std::string JoinCommandLine(const std::string& program, const std::vector<std::string>& args) {
  // The program's name ends at the next quote, whatever backslashes precede it: a path is
  // quoted plainly.
  std::string line = "\"" + program + "\"";
  for (const std::string& arg : args) line += " " + QuoteArgument(arg);
  return line;
}
