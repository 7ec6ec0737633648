// PresetListing: the preset rows of a loaded printer, labelled from the model's profile and
// named from its driver library.
#pragma once
#include <string>
#include <vector>

#include "printer/PresetRows.h"

// The rows the selection dialog lists for the loaded presets: the profile's "Preset%d" labels,
// the driver library's paper feed path names, and the texts of `texts` for the first row and
// for undefined presets (its label and paper feed path sources are not used). Texts in the
// system code page.
std::vector<PresetRow> DescribePresets(const std::string& model, const SlipMemoryList& presets, PresetRowSources texts);
