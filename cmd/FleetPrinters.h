// FleetPrinters: the printers a fleet run works on: an inventory file's, or every printer of
// this machine whose driver is a model of the profile store.
#pragma once
#include <string>
#include <vector>

#include "cmd/CmdArguments.h"
#include "cmd/Inventory.h"

// 0 with the printers in their order, or an exit code (ExitUsage for a file that cannot be read
// or is malformed) with one line in error, naming the file and the line. A select or ensure whose
// preset both the command line and the inventory's rows give, or neither, is ExitUsage too.
int LoadFleetPrinters(const CmdArguments& args, std::vector<FleetPrinter>& printers, std::string& error);

// The printers of this machine, local and connected, as the system lists them.
std::vector<InstalledPrinter> ListInstalledPrinters();
// The model names of the profile store.
std::vector<std::string> ListProfileModels();
