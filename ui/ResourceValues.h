// ResourceValues: the texts and tunables of the program's string table that the layers below
// the user interface take as values.
#pragma once
#include <windows.h>

#include "printer/BackThread.h"
#include "printer/PresetRows.h"
#include "ui/RowDescription.h"

// The decimal number at the start of string resource id, or 0.
int ReadResourceNumber(UINT id);

// The wait for each reply of a load: strings 10001 (time-out per attempt, ms) and 10002
// (attempts).
ReceiveLimits ReceiveLimitsFromResources();

// The words the list's rows are described with: states, the paper feed path's title, the
// rows' default action.
RowWords RowWordsFromResources();

// The first row's text and name and the text of an undefined preset; no label or paper feed
// path source.
PresetRowSources PresetRowTextsFromResources();
