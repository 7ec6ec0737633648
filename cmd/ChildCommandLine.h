// ChildCommandLine: the command line of one printer's run inside a fleet run.
#pragma once
#include <string>
#include <vector>

#include "cmd/CmdArguments.h"
#include "cmd/Inventory.h"

// The single run for one printer of the fleet: the fleet's command, the printer's /P, /M and /O,
// the preset (/N or /NAME) with /YES, /FORMAT json, the trace, and /TIMEOUT seconds when above 0.
// Questions are the fleet's, so the run never asks.
std::vector<std::string> ChildArguments(const CmdArguments& fleet, const FleetPrinter& printer, int timeoutSeconds);
