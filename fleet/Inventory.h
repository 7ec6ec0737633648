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
  // The preset the printer should have, from the inventory's columns number and name: number -1
  // and an empty name when the row names none.
  int number = -1;
  std::string presetName{};
  // A report read back: the row's exit column when it is not 0. That run failed, so the row
  // holds no preset to put back.
  std::string failedExit{};

  bool NamesPreset() const { return number >= 0 || !presetName.empty(); }
  // The row belongs to a desired state: it names a preset, or has none to put back.
  bool HasDesiredState() const { return NamesPreset() || !failedExit.empty(); }
};

// A file's text (UTF-8, with or without a byte order mark) whose header starts with
// printer,port,model, one printer a record; blank lines and lines starting with '#' are skipped.
// Fields follow CSV: quoted when they hold a comma, a quote, a line break or blanks at either end
// ("" inside quotes is one quote); a quoted field is taken exactly, others without blanks around
// them. The columns number and name (a desired state) and exit are read by their names; others
// are ignored, so that the fleet's CSV report reads back. Where rows name a preset, every row
// names one, except those whose exit is not 0. False with the line's number (from 1) and the
// reason when the file is malformed; then no printer is returned.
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
