// Fuzzes a fleet's rows and report: any output and exit code of a child is a
// row, and every report format of such rows is written without fault; the JSON
// report reads back as JSON with a row per printer, and the CSV report of
// current, select and ensure reads back as an inventory of the same printers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fleet/FleetReport.h"
#include "fleet/Inventory.h"
#include "fleet/JsonValue.h"
#include "cmd/PresetOutput.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

const CmdVerb kVerbs[] = {CmdVerb::List, CmdVerb::Current, CmdVerb::Select, CmdVerb::Ensure};
const unsigned long kCodes[] = {0, 1, 3, 5, 6, 7, 8, 9, 130, 0xC0000005};

// What a single run of the verb writes when it succeeds.
std::string GoodOutput(CmdVerb verb) {
  const std::string preset =
      "{\"number\": 2, \"name\": \"A\", \"state\": \"current\", "
      "\"paperPathCode\": 1, \"paperPath\": \"x\"}";
  switch (verb) {
    case CmdVerb::Select:
      return "{\"selected\": " + preset + "}\r\n";
    case CmdVerb::Ensure:
      return "{\"before\": null, \"after\": " + preset + ", \"changed\": true}\r\n";
    default:
      return "[\r\n  " + preset + "\r\n]\r\n";
  }
}

}  // namespace

// The input: a verb byte, an exit code byte, then a child's output and standard
// error, split at the first NUL byte. The report has a printer whose run went
// well, then that child's printer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const CmdVerb verb = kVerbs[data[0] % std::size(kVerbs)];
  const unsigned long code = kCodes[data[1] % std::size(kCodes)];
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  const size_t split = std::min(text.find('\0'), text.size());
  const std::string out = text.substr(0, split);
  const std::string err = split < text.size() ? text.substr(split + 1) : std::string();
  const std::vector<FleetRow> rows = {
      MakeFleetRow(verb, {"Good", "LPT1:", "ZQ"}, 0, GoodOutput(verb), ""),
      MakeFleetRow(verb, {"Child " + out.substr(0, 8), "", "ZQ"}, code, out, err),
  };
  for (const FleetRow& row : rows) Check(Succeeded(row) == (row.exitCode == 0));

  JsonValue report;
  Check(ParseJson(FormatFleetJson(verb, rows), report));
  Check(report.kind == JsonValue::Kind::Array && report.items.size() == rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    Check(report.items[i].TextOf("printer") == ValidUtf8(rows[i].target.printer));
    Check(report.items[i].TextOf("exit") == std::to_string(rows[i].exitCode));
  }
  FormatFleetTable(verb, rows);
  const std::string csv = FormatFleetCsv(verb, rows);
  if (verb != CmdVerb::List) {
    // One line per printer: an inventory of the same printers; for current, a
    // desired state.
    std::vector<FleetPrinter> printers;
    size_t line = 0;
    std::string reason;
    Check(ParseInventory(csv, printers, line, reason));
    Check(printers.size() == rows.size());
    for (size_t i = 0; i < rows.size(); ++i) Check(printers[i].printer == ValidUtf8(rows[i].target.printer));
    Check(printers[0].number == 2 && printers[0].presetName == "A");
  }
  return 0;
}
