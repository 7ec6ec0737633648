// PresetRows: the rows of the preset list as the selection dialog and the console program show
// them, built from the loaded records.
#include "printer/PresetRows.h"

namespace {

// Called only for a record that has a name: PresetRowOf marks a nameless one Undefined before the
// state is looked at.
PresetState StateOf(const SlipMemory& preset) {
  switch (preset.GetState()) {
    case SlipMemory::kStateCurrent:
      return PresetState::Current;
    case SlipMemory::kStateSelectable:
      return PresetState::Available;
    default:
      return PresetState::Unavailable;
  }
}

PresetRow PresetRowOf(const SlipMemory& preset, const PresetRowSources& sources) {
  PresetRow row;
  row.number = preset.GetByte(0);
  std::string label = sources.label ? sources.label(row.number) : std::string();
  // A missing label source and an empty label both fall back to the number: preset 5 without a
  // label starts its text with "5 ".
  label = label.empty() ? std::to_string(row.number) + " " : label + " ";
  row.name = preset.GetName();
  // The early return leaves the paper path code at -1 and its text empty.
  if (row.name.empty()) {
    row.text = label + sources.undefinedText;
    row.state = PresetState::Undefined;
    return row;
  }
  row.text = label + row.name;
  row.paperPathCode = preset.GetPaperPathCode();
  // A record too short for the code still asks the library, as the dialog always has.
  row.paperPath = sources.paperPathName ? sources.paperPathName(row.paperPathCode) : std::string();
  row.state = StateOf(preset);
  return row;
}

}  // namespace

std::vector<PresetRow> BuildPresetRows(const SlipMemoryList& presets, const PresetRowSources& sources) {
  std::vector<PresetRow> rows;
  // Keeps the defaults, number 0 and Available, and must go in first because ChosenRow falls back
  // to the front row.
  PresetRow first;
  first.text = sources.firstRowText;
  first.name = sources.firstRowName;
  rows.push_back(first);
  for (const std::unique_ptr<SlipMemory>& preset : presets) {
    // A short record gets no row and uses up no row number.
    if (!preset || !preset->HasNameField()) continue;
    rows.push_back(PresetRowOf(*preset, sources));
  }
  return rows;
}

bool IsSelectable(PresetState state) { return state == PresetState::Current || state == PresetState::Available; }

const PresetRow* FindCurrentRow(const std::vector<PresetRow>& rows) {
  const PresetRow* current = nullptr;
  for (const PresetRow& row : rows) {
    // The search runs on after a match, so with presets 2 and 5 both marked current the result is
    // 5.
    if (row.state == PresetState::Current) current = &row;
  }
  return current;
}

const PresetRow* ChosenRow(const std::vector<PresetRow>& rows) {
  const PresetRow* current = FindCurrentRow(rows);
  // For an empty list this returns the null in current, so front() is reached only when a row
  // exists.
  return current || rows.empty() ? current : &rows.front();
}

void SettleCurrent(std::vector<PresetRow>& rows) {
  // Chosen before the loop, since the loop changes the states that ChosenRow reads. The pointer
  // stays valid because rows are altered in place.
  const PresetRow* chosen = ChosenRow(rows);
  for (PresetRow& row : rows) {
    if (&row == chosen) {
      row.state = PresetState::Current;
    } else if (row.state == PresetState::Current) {
      row.state = PresetState::Available;
    }
  }
}

// The first match wins if a number occurs twice. The pointer refers into rows and lasts only until
// the vector reallocates or is destroyed.
const PresetRow* FindRow(const std::vector<PresetRow>& rows, int number) {
  for (const PresetRow& row : rows) {
    if (row.number == number) return &row;
  }
  return nullptr;
}

const char* StateName(PresetState state) {
  switch (state) {
    case PresetState::Current:
      return "current";
    case PresetState::Available:
      return "available";
    case PresetState::Unavailable:
      return "unavailable";
    case PresetState::Undefined:
      return "undefined";
  }
  // Reached only by a value outside the four enumerators.
  return "undefined";
}
