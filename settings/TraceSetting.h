// TraceSetting: the file that the support trace goes to, from the user settings key.
#pragma once
#include <string>

// The "TraceFile" text under the program's settings key (below HKEY_CURRENT_USER); empty when
// it is absent (no trace).
std::string TraceFileSetting(const std::string& settingsKey);
