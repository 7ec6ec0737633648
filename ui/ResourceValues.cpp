// ResourceValues: the texts and tunables of the program's string table that the layers below
// the user interface take as values.
#include "ui/ResourceValues.h"

#include <climits>
#include <cstdlib>
#include <string>

#include "platform/ResourceString.h"
#include "res/resource.h"

// Turns string table entries into the plain numbers and text structures that other code takes, so
// that code need not load resources itself. Numbers are read as leading decimal digits: "1500 ms"
// gives 1500, and text without a number gives 0.
int ReadResourceNumber(UINT id) {
  std::string text = platform::LoadResString(id);
  long value = std::strtol(text.c_str(), nullptr, 10);
  // strtol already stops at the limits of long, which on Windows is as wide as int; the bounds
  // matter only where long is wider.
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

ReceiveLimits ReceiveLimitsFromResources() {
  ReceiveLimits limits;
  limits.timeout = ReadResourceNumber(IDS_RECEIVE_TIMEOUT);
  limits.attempts = ReadResourceNumber(IDS_RECEIVE_ATTEMPTS);
  return limits;
}

PresetRowSources PresetRowTextsFromResources() {
  PresetRowSources texts;
  texts.firstRowText = platform::LoadResString(IDS_FIRST_ROW);
  texts.firstRowName = platform::LoadResString(IDS_FIRST_ROW_NAME);
  texts.undefinedText = platform::LoadResString(IDS_UNDEFINED);
  return texts;
}

RowWords RowWordsFromResources() {
  RowWords words;
  words.chosen = platform::LoadResString(IDS_STATE_CHOSEN);
  words.available = platform::LoadResString(IDS_STATE_AVAILABLE);
  words.unavailable = platform::LoadResString(IDS_STATE_UNAVAILABLE);
  words.paperPath = platform::LoadResString(IDS_COLUMN_PAPER_PATH);
  words.choose = platform::LoadResString(IDS_ACTION_CHOOSE);
  words.listName = platform::LoadResString(IDS_LIST_NAME);
  return words;
}
