// TraceSetting: the file that the support trace goes to, from the user settings key.
#pragma once
#include <string>

#include "platform/TraceLog.h"

// The "TraceFile" text under the program's settings key (below HKEY_CURRENT_USER), a
// REG_EXPAND_SZ value expanded; empty when it is absent (no trace).
std::string TraceFileSetting(const std::string& settingsKey);

// How a program's trace was opened: the file it tried (empty when none was asked for) and the
// result.
struct TraceOpening {
  std::string path;
  platform::TraceLog::OpenResult result = platform::TraceLog::OpenResult::Failed;
  bool Failed() const { return !path.empty() && result != platform::TraceLog::OpenResult::Opened; }
};

// Opens trace on givenFile (a command line's own choice) or else on the TraceFile setting.
TraceOpening OpenTrace(platform::TraceLog& trace, const std::string& settingsKey,
                       const std::string& givenFile = std::string());
