// ChoiceOutput: what select and ensure did, as CSV and JSON for scripts and for a fleet's rows.
#pragma once
#include <string>

#include "cmd/PresetOutput.h"

// The preset a select or ensure run made (or found) current.
struct ChoiceResult {
  bool ensure = false;     // ensure: before and changed belong to the output
  bool changed = true;     // false: the preset was current already and nothing was sent
  bool hasBefore = false;  // false: no preset was current before
  OutputRow before;
  OutputRow after;      // the chosen preset, now current
  bool whatIf = false;  // a check: nothing was sent, changed says whether a real run would send
};

// select: {"selected": row}; ensure: {"before": row or null, "after": row, "changed": bool}; a
// check adds "whatIf": true.
std::string FormatChoiceJson(const ChoiceResult& result);
// The preset's line as list's CSV gives it; ensure puts a "changed" column first, a check a
// "whatIf" column last.
std::string FormatChoiceCsv(const ChoiceResult& result);
