// FleetReport: one row per printer of a fleet, merged from each printer's own run, and the
// fleet's report in text, CSV and JSON.
#pragma once
#include <string>
#include <vector>

#include "cmd/CmdArguments.h"
#include "fleet/Inventory.h"
#include "fleet/JsonValue.h"

// What one printer's run gave.
struct FleetRow {
  FleetPrinter target;
  unsigned long exitCode = 0;  // the printer's exit code as a single run gives it
  std::string error;           // the run's line on standard error; empty when there is none
  JsonValue result;            // the run's JSON output; null when it failed
};

// The row of a finished run of the verb: its exit code and what it wrote. A run that ends without
// its line (a crash, a forced end) gets one naming its code; a successful run whose output is not
// the verb's result as a single run writes it is a failure of the output (9).
FleetRow MakeFleetRow(CmdVerb verb, const FleetPrinter& target, unsigned long exitCode, const std::string& out,
                      const std::string& err);
// A printer whose run did not finish on its own: the time-out (8) or a cancel (130) ended it, or
// it never started.
FleetRow MakeEndedRow(const FleetPrinter& target, unsigned long exitCode, const std::string& what);

// True when the printer's run succeeded: done, or for a check (/WHATIF) found that a real run
// would change the printer.
inline bool Succeeded(const FleetRow& row) { return row.exitCode == 0 || row.exitCode == ExitWouldChange; }

// The fleet's exit code: 130 after a cancel, 8 after the time-out, 10 when some printer failed,
// 11 when some check would change its printer, else 0.
int FleetExitCode(const std::vector<FleetRow>& rows, bool timedOut, bool cancelled);

// Lines end with CR LF in every format; texts are UTF-8. A check (/WHATIF) says so in every row:
// a "whatIf" member in JSON, a last column in CSV, and its words in the table.
std::string FormatFleetJson(CmdVerb verb, const std::vector<FleetRow>& rows, bool whatIf = false);
std::string FormatFleetCsv(CmdVerb verb, const std::vector<FleetRow>& rows, bool whatIf = false);
std::string FormatFleetTable(CmdVerb verb, const std::vector<FleetRow>& rows, bool whatIf = false);
