// ChoiceOutput: what select and ensure did, as CSV and JSON for scripts and for a fleet's rows.
#include "cmd/ChoiceOutput.h"

#include <vector>

std::string FormatChoiceJson(const ChoiceResult& result) {
  // Both shapes end with this tail, which also closes the outer object, so whatIf stays the last
  // key.
  const std::string check = result.whatIf ? ", \"whatIf\": true}\r\n" : "}\r\n";
  if (!result.ensure) return "{\"selected\": " + FormatJsonObject(result.after) + check;
  return "{\"before\": " + (result.hasBefore ? FormatJsonObject(result.before) : std::string("null")) +
         ", \"after\": " + FormatJsonObject(result.after) + ", \"changed\": " + (result.changed ? "true" : "false") +
         check;
}

std::string FormatChoiceCsv(const ChoiceResult& result) {
  std::string csv = FormatCsv({result.after});
  // Where the preset's row starts, just past the header's line end.
  const size_t second = csv.find("\r\n") + 2;
  if (result.ensure) {
    csv = "changed," + csv.substr(0, second) + (result.changed ? "true," : "false,") + csv.substr(second);
  }
  if (!result.whatIf) return csv;
  // Searched anew, since "changed," has moved the header's end. The row's own line end is cut off
  // and put back after ",true": header H and row R become "changed,H,whatIf" and "true,R,true".
  const size_t header = csv.find("\r\n");
  return csv.substr(0, header) + ",whatIf" + csv.substr(header, csv.size() - header - 2) + ",true\r\n";
}
