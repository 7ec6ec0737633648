// FleetPrinters: the printers a fleet run works on: an inventory file's, or every printer of
// this machine whose driver is a model of the profile store.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cmd/CmdArguments.h"
#include "fleet/Inventory.h"

// 0 with the printers in their order, or an exit code with one line in error: ExitUsage for a
// file that cannot be read or is malformed (naming the file and the line), and for a select or
// ensure whose preset both the command line and the inventory's rows give, or neither;
// ExitNoPrinterList when the system's printer list or the profile store cannot be read,
// ExitNoPrinters when there is no printer to work on.
int LoadFleetPrinters(const CmdArguments& args, std::vector<FleetPrinter>& printers, std::string& error);

// The printers of this machine, local and connected, as the system lists them; 0 or the
// system's error.
DWORD ListInstalledPrinters(std::vector<InstalledPrinter>& installed);
// The model names of the profile store; 0 or the system's error (a missing store included).
DWORD ListProfileModels(std::vector<std::string>& models);

// The fleet's printers read on a thread of its own, which the run stops waiting for at Ctrl+C
// or at its time bound: a spooler that hangs in its printer list, or an inventory on a share
// that does not answer, then holds up only that thread, which ends with the process.
class PrinterListRead {
 public:
  // What reads the list, as LoadFleetPrinters does; it owns everything it uses.
  using Load = std::function<int(std::vector<FleetPrinter>& printers, std::string& error)>;
  // Starts reading the command line's printers.
  explicit PrinterListRead(const CmdArguments& args);
  explicit PrinterListRead(Load load);
  PrinterListRead(const PrinterListRead&) = delete;
  PrinterListRead& operator=(const PrinterListRead&) = delete;

  // Waits up to ms; true once the list is in.
  bool Wait(DWORD ms) const;
  // Once the list is in: what LoadFleetPrinters gave.
  int Take(std::vector<FleetPrinter>& printers, std::string& error);

 private:
  struct Outcome;
  std::shared_ptr<Outcome> m_outcome;
};
