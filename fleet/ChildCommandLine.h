// ChildCommandLine: the command line of one printer's run inside a fleet run.
#pragma once
#include <string>
#include <vector>

#include "cmd/CmdArguments.h"
#include "fleet/Inventory.h"

// The fleet's command for one printer: where it takes each printer's own preset, the row's number
// and name (both: that number, which must have that name).
CmdArguments CommandFor(const CmdArguments& fleet, const FleetPrinter& printer);

// The single run for one printer of the fleet: the fleet's command, the printer's /P, /M and /O,
// the preset (/N, /NAME or both, as CommandFor gives it) with /YES, /FORMAT json, the trace, and
// /TIMEOUT seconds when above 0. Questions are the fleet's, so the run never asks.
std::vector<std::string> ChildArguments(const CmdArguments& fleet, const FleetPrinter& printer, int timeoutSeconds);
