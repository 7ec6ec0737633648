// PresetRows: the rows of the preset list as the selection dialog and the console program show
// them, built from the loaded records.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "printer/SlipMemory.h"

enum class PresetState {
  Current,      // state byte 1: the printer's current preset
  Available,    // state byte 2, and the first row: can be chosen
  Unavailable,  // any other state byte with a name: cannot be chosen
  Undefined,    // no name: the printer does not describe the preset
};

// One row of the list. Texts are in the system code page.
struct PresetRow {
  int number = 0;    // the preset number the select command carries; 0 for the first row
  std::string text;  // column 0: the label and the name, or the first row's text
  std::string name;  // the name the printer keeps; empty when undefined
  PresetState state = PresetState::Available;
  int paperPathCode = -1;  // -1: none (the first row, undefined presets, short records)
  std::string paperPath;   // column 1
};

// What the rows are built with: the first row's text ("0 [通常]") and name ("[通常]"), the text
// put after an undefined preset's label, the profile's label for a number (empty: none), the
// driver library's name for a paper feed path code.
struct PresetRowSources {
  std::string firstRowText;
  std::string firstRowName;
  std::string undefinedText;
  std::function<std::string(int number)> label;
  std::function<std::string(int code)> paperPathName;
};

// The first row (preset 0), then one row per record long enough to hold a name, in list order.
std::vector<PresetRow> BuildPresetRows(const SlipMemoryList& presets, const PresetRowSources& sources);

// Leaves only the row that ChosenRow names current, as the dialog shows the list: an earlier row
// the printer also marks current becomes available, and with no preset current the first row
// (the printer's plain state) is.
void SettleCurrent(std::vector<PresetRow>& rows);
// True for the states the dialog lets the user choose.
bool IsSelectable(PresetState state);
// The row the dialog shows chosen among the presets: the last one the printer marks current;
// null when none is.
const PresetRow* FindCurrentRow(const std::vector<PresetRow>& rows);
// The row the dialog starts with chosen: FindCurrentRow's, else the first row (preset 0, which
// a select returns the printer to); null only for no rows.
const PresetRow* ChosenRow(const std::vector<PresetRow>& rows);
// The row with that preset number; null when there is none.
const PresetRow* FindRow(const std::vector<PresetRow>& rows, int number);
// "current", "available", "unavailable" or "undefined".
const char* StateName(PresetState state);
