// PresetChoice: which preset select and ensure make current, by its number or its stored name.
#pragma once
#include <string>
#include <vector>

#include "printer/PresetRows.h"

// The preset a command asked for, or why none can be chosen (a line for the error output).
struct PresetChoice {
  const PresetRow* row = nullptr;  // a selectable row of the list; null with a refusal
  std::string refusal;
};

// By number when number >= 0, refused when name is given and is not that preset's stored name;
// else by name: the one selectable preset whose stored name is name
// (letters compared without case, as names are everywhere). A name that two or more selectable
// presets carry is refused with their numbers: the printer's list, not a guess, must settle it.
PresetChoice ChoosePreset(const std::vector<PresetRow>& rows, int number, const std::string& name);
