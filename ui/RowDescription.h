// RowDescription: a row of the preset list in words, as a screen reader speaks it and the row's
// tip shows it.
#pragma once
#include <string>

#include "printer/PresetRows.h"

// The state images of the list's rows, by their index in the list view's state bits.
enum RowState : unsigned {
  StateUnavailable = 1,  // red prohibition sign: cannot be chosen
  StateChosen = 2,       // solid green arrow: the chosen row
  StateAvailable = 3,    // hollow yellow arrow: can be chosen
};

// The state image a preset's row is listed with, before one row is made the chosen one.
RowState ListedState(PresetState state);

// The words the list's rows are described with, from the program's string table.
struct RowWords {
  std::string chosen;       // the chosen row ("選択中")
  std::string available;    // a row that can be chosen ("選択できます")
  std::string unavailable;  // a row that cannot be chosen ("選択できません")
  std::string paperPath;    // what the paper feed path is called (the title of its column)
  std::string choose;       // the name of a row's default action, choosing it ("選択")
  std::string listName;     // what the list itself is called ("用紙一覧")
};

// The word for a row that shows the state image `state`; empty for an index no row shows.
const std::string& StateWord(unsigned state, const RowWords& words);

// The row's state in words, then its paper feed path where it has one:
// "選択中、給紙方法：カット紙", or "選択できます" for a row without a path.
std::string DescribeRow(unsigned state, const std::string& paperPath, const RowWords& words);
