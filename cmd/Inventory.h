// Inventory: the printers of a fleet, from a CSV file or from the machine's printer list.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// One printer of a fleet: the three values the printer's status tool passes. UTF-8.
struct FleetPrinter {
  std::string printer;
  std::string port;  // may be empty
  std::string model;
};

// A file's text (UTF-8, with or without a byte order mark) with the header printer,port,model,
// one printer a line; blank lines and lines starting with '#' are skipped. Fields follow CSV:
// quoted when they hold a comma or a quote ("" inside quotes is one quote). False with the line's
// number (from 1) and the reason when the file is malformed; then no printer is returned.
bool ParseInventory(std::string_view text, std::vector<FleetPrinter>& printers, size_t& line, std::string& reason);

// A printer installed on the machine, as the system's printer list gives it.
struct InstalledPrinter {
  std::string printer;
  std::string port;
  std::string driver;  // the driver's name, which is the model's name in the profile store
};

// /ALL: the installed printers whose driver is a model of the profile store (names compared
// without case), in the list's order, each printer once.
std::vector<FleetPrinter> ChooseKnownPrinters(const std::vector<InstalledPrinter>& installed,
                                              const std::vector<std::string>& models);
