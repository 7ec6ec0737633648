// TraceSetting: the file that the support trace goes to, from the user settings key.
#include "settings/TraceSetting.h"

#include "settings/Registry.h"

std::string TraceFileSetting(const std::string& settingsKey) {
  // Only read: a program that traces nothing must not create the key.
  Registry settings(HKEY_CURRENT_USER, settingsKey.c_str(), false);
  return settings.GetExpandedString("TraceFile", std::string());
}

TraceOpening OpenTrace(platform::TraceLog& trace, const std::string& settingsKey, const std::string& givenFile) {
  TraceOpening opening;
  opening.path = givenFile.empty() ? TraceFileSetting(settingsKey) : givenFile;
  if (!opening.path.empty()) opening.result = trace.Open(opening.path);
  return opening;
}
