// ChoiceOutput: what select and ensure did, as CSV and JSON for scripts and for a fleet's rows.
#include "cmd/ChoiceOutput.h"

#include <vector>

std::string FormatChoiceJson(const ChoiceResult& result) {
  if (!result.ensure) return "{\"selected\": " + FormatJsonObject(result.after) + "}\r\n";
  return "{\"before\": " + (result.hasBefore ? FormatJsonObject(result.before) : std::string("null")) +
         ", \"after\": " + FormatJsonObject(result.after) + ", \"changed\": " + (result.changed ? "true" : "false") +
         "}\r\n";
}

std::string FormatChoiceCsv(const ChoiceResult& result) {
  std::string csv = FormatCsv({result.after});
  if (!result.ensure) return csv;
  const size_t second = csv.find("\r\n") + 2;
  return "changed," + csv.substr(0, second) + (result.changed ? "true," : "false,") + csv.substr(second);
}
