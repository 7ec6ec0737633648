// RowDescription: a row of the preset list in words, as a screen reader speaks it and the row's
// tip shows it.
#include "ui/RowDescription.h"

RowState ListedState(PresetState state) { return IsSelectable(state) ? StateAvailable : StateUnavailable; }

const std::string& StateWord(unsigned state, const RowWords& words) {
  static const std::string kNone;
  switch (state) {
    case StateChosen:
      return words.chosen;
    case StateAvailable:
      return words.available;
    case StateUnavailable:
      return words.unavailable;
    default:
      return kNone;
  }
}

std::string DescribeRow(unsigned state, const std::string& paperPath, const RowWords& words) {
  std::string text = StateWord(state, words);
  if (paperPath.empty()) return text;
  // A Japanese comma between the parts, and a full-width colon after the path's title.
  return text + "、" + words.paperPath + "：" + paperPath;
}
