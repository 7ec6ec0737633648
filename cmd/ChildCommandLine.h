// ChildCommandLine: the command line of one printer's run inside a fleet run.
#pragma once
#include <string>
#include <vector>

#include "cmd/CmdArguments.h"
#include "cmd/Inventory.h"

// The argument as a command line writes it so that CommandLineToArgvW (and SplitArguments) give
// it back unchanged: bare when it holds no blank or quote, else quoted, with the backslashes
// before a quote and at the end doubled.
std::string QuoteArgument(const std::string& arg);

// The single run for one printer of the fleet: the fleet's command, the printer's /P, /M and /O,
// the preset (/N or /NAME) with /YES, /FORMAT json, the trace, and /TIMEOUT seconds when above 0.
// Questions are the fleet's, so the run never asks.
std::vector<std::string> ChildArguments(const CmdArguments& fleet, const FleetPrinter& printer, int timeoutSeconds);

// program, then each argument quoted, separated by blanks.
std::string JoinCommandLine(const std::string& program, const std::vector<std::string>& args);
