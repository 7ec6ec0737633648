// PresetListing: the preset rows of a loaded printer, labelled from the model's profile and
// named from its driver library.
#include "printer/PresetListing.h"

#include "platform/ResourceString.h"
#include "res/resource.h"
#include "settings/DllRes.h"
#include "settings/Profile.h"

std::vector<PresetRow> DescribePresets(const std::string& model, const SlipMemoryList& presets) {
  // Both stay open while the rows are built.
  Profile profile(model.c_str());
  DllRes names(model.c_str());
  PresetRowSources sources;
  sources.firstRowText = platform::LoadResString(IDS_FIRST_ROW);
  sources.firstRowName = platform::LoadResString(IDS_FIRST_ROW_NAME);
  sources.undefinedText = platform::LoadResString(IDS_UNDEFINED);
  sources.label = [&profile](int number) {
    return profile.GetString(("Preset" + std::to_string(number)).c_str(), std::string());
  };
  sources.paperPathName = [&names](int code) { return names.GetPaperPathName(code); };
  return BuildPresetRows(presets, sources);
}
