// ProfileCheck: whether a model's profile allows paper selection, and if not, why.
#pragma once
#include <string>

enum class ProfileVerdict {
  Allowed,       // a profile with presets ("SlipMax" not 0) and paper selection on
  NoProfile,     // no profile for the model in the profile store, or its file cannot be read
  NoPresets,     // "SlipMax" is 0 or missing
  SelectionOff,  // "NoTrellumect" is not 0
};

ProfileVerdict CheckModelProfile(const std::string& model);
