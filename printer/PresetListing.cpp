// PresetListing: the preset rows of a loaded printer, labelled from the model's profile and
// named from its driver library.
#include "printer/PresetListing.h"

#include <utility>

#include "settings/DllRes.h"
#include "settings/Profile.h"

std::vector<PresetRow> DescribePresets(const std::string& model, const SlipMemoryList& presets,
                                       PresetRowSources texts) {
  // Both stay open while the rows are built.
  Profile profile(model.c_str());
  DllRes names(model.c_str());
  PresetRowSources sources = std::move(texts);
  sources.label = [&profile](int number) {
    return profile.GetString(("Preset" + std::to_string(number)).c_str(), std::string());
  };
  sources.paperPathName = [&names](int code) { return names.GetPaperPathName(code); };
  return BuildPresetRows(presets, sources);
}
