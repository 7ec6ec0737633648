// PresetRows: the rows of the preset list as the selection dialog and the console program show
// them, built from the loaded records.
#include "printer/PresetRows.h"

namespace {

// A record shorter than this holds no name: the printer did not describe the preset.
constexpr int kShortestListedRecord = 21;
// Record offsets of the paper feed path code and of the state byte.
constexpr int kPaperPathOffset = 21;
constexpr int kStateOffset = 28;
constexpr int kStateCurrent = 1;
constexpr int kStateSelectable = 2;

PresetState StateOf(const SlipMemory& preset) {
  switch (preset.GetByte(kStateOffset)) {
    case kStateCurrent:
      return PresetState::Current;
    case kStateSelectable:
      return PresetState::Available;
    default:
      return PresetState::Unavailable;
  }
}

// The first row's name is its text after the number and one blank ("0 [通常]").
std::string FirstRowName(const std::string& text) { return text.compare(0, 2, "0 ") == 0 ? text.substr(2) : text; }

PresetRow PresetRowOf(const SlipMemory& preset, const PresetRowSources& sources) {
  PresetRow row;
  row.number = preset.GetByte(0);
  std::string label = sources.label ? sources.label(row.number) : std::string();
  label = label.empty() ? std::to_string(row.number) + " " : label + " ";
  row.name = preset.GetName();
  if (row.name.empty()) {
    row.text = label + sources.undefinedText;
    row.state = PresetState::Undefined;
    return row;
  }
  row.text = label + row.name;
  row.paperPathCode = preset.GetWord(kPaperPathOffset);
  // A record too short for the code still asks the library, as the dialog always has.
  row.paperPath = sources.paperPathName ? sources.paperPathName(row.paperPathCode) : std::string();
  row.state = StateOf(preset);
  return row;
}

}  // namespace

std::vector<PresetRow> BuildPresetRows(const SlipMemoryList& presets, const PresetRowSources& sources) {
  std::vector<PresetRow> rows;
  PresetRow first;
  first.text = sources.firstRowText;
  first.name = FirstRowName(sources.firstRowText);
  rows.push_back(first);
  for (const std::unique_ptr<SlipMemory>& preset : presets) {
    // A short record gets no row and uses up no row number.
    if (!preset || preset->GetRecord().GetLength() < kShortestListedRecord) continue;
    rows.push_back(PresetRowOf(*preset, sources));
  }
  return rows;
}

bool IsSelectable(PresetState state) { return state == PresetState::Current || state == PresetState::Available; }

const PresetRow* FindCurrentRow(const std::vector<PresetRow>& rows) {
  const PresetRow* current = nullptr;
  for (const PresetRow& row : rows) {
    if (row.state == PresetState::Current) current = &row;
  }
  return current;
}

void SettleCurrent(std::vector<PresetRow>& rows) {
  const PresetRow* current = FindCurrentRow(rows);
  for (PresetRow& row : rows) {
    if (row.state == PresetState::Current && &row != current) row.state = PresetState::Available;
  }
}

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
  return "undefined";
}
