// PresetChoice: which preset select and ensure make current, by its number or its stored name.
#include "cmd/PresetChoice.h"

#include "platform/Utf8.h"

namespace {

// Resolves a preset request to one row of the caller's list or to a refusal that explains itself.
// ChoosePreset takes the route by name for a negative number and by number otherwise, where a
// given name serves as a cross-check. The chosen row is a pointer into that list, so the list must
// stay alive and unchanged while the choice is used.
PresetChoice Refuse(std::string why) {
  PresetChoice choice;
  choice.refusal = std::move(why);
  return choice;
}

PresetChoice ByNumber(const std::vector<PresetRow>& rows, int number) {
  const PresetRow* row = FindRow(rows, number);
  if (!row) return Refuse("preset " + std::to_string(number) + " is not listed");
  if (!IsSelectable(row->state)) {
    return Refuse("preset " + std::to_string(number) + " is " + StateName(row->state) + " and cannot be selected");
  }
  PresetChoice choice;
  choice.row = row;
  return choice;
}

PresetChoice ByName(const std::vector<PresetRow>& rows, const std::string& name) {
  std::vector<const PresetRow*> selectable;
  const PresetRow* other = nullptr;
  for (const PresetRow& row : rows) {
    // Rows without a name are passed over, so an empty name matches nothing and ends in the last
    // refusal.
    if (row.name.empty() || !utf8::EqualNoCase(row.name, name)) continue;
    if (IsSelectable(row.state)) {
      selectable.push_back(&row);
    } else if (!other) {
      // Only the first match that cannot be selected is kept. It serves the refusal's text, and
      // only when no selectable row carries the name.
      other = &row;
    }
  }
  if (selectable.size() == 1) {
    PresetChoice choice;
    choice.row = selectable.front();
    return choice;
  }
  if (selectable.size() > 1) {
    std::string numbers;
    for (const PresetRow* row : selectable) numbers += (numbers.empty() ? "" : ", ") + std::to_string(row->number);
    return Refuse(std::to_string(selectable.size()) + " presets are named \"" + name + "\" (" + numbers +
                  "); nothing was selected, give /N to choose one");
  }
  if (other) {
    return Refuse("preset " + std::to_string(other->number) + " \"" + name + "\" is " + StateName(other->state) +
                  " and cannot be selected");
  }
  return Refuse("no preset is named \"" + name + "\"");
}

}  // namespace

PresetChoice ChoosePreset(const std::vector<PresetRow>& rows, int number, const std::string& name) {
  if (number < 0) return ByName(rows, name);
  const PresetRow* row = FindRow(rows, number);
  // A number that is not listed passes this check and is refused by ByNumber. An empty name skips
  // the comparison, so the number alone decides.
  if (row && !name.empty() && !utf8::EqualNoCase(row->name, name)) {
    // What the printer has there now, so that a restore's refusal can be settled by hand.
    const std::string now = row->name.empty() ? std::string(StateName(row->state)) : "named \"" + row->name + "\"";
    return Refuse("preset " + std::to_string(number) + " is " + now + " now, not \"" + name +
                  "\"; nothing was selected");
  }
  return ByNumber(rows, number);
}
