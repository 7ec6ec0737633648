// ProfileCheck: whether a model's profile allows paper selection, and if not, why.
#include "settings/ProfileCheck.h"

#include "settings/Profile.h"

ProfileVerdict CheckModelProfile(const std::string& model) {
  Profile profile(model.c_str());
  if (!profile.IsOpen()) return ProfileVerdict::NoProfile;
  if (profile.GetNumber("SlipMax", 0) == 0) return ProfileVerdict::NoPresets;
  if (profile.GetNumber("NoTrellumect", 0) != 0) return ProfileVerdict::SelectionOff;
  return ProfileVerdict::Allowed;
}
