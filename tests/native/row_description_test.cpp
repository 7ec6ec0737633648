// The preset list's rows in words: what a screen reader speaks and a row's tip shows.
#include <gtest/gtest.h>

#include <string>

#include "printer/PresetRows.h"
#include "ui/RowDescription.h"

namespace {

RowWords Words() {
  RowWords words;
  words.chosen = "選択中";
  words.available = "選択できます";
  words.unavailable = "選択できません";
  words.paperPath = "給紙方法";
  words.choose = "選択";
  return words;
}

// Each kind of row as the dialog lists it: the first row, a preset of each state the printer
// reports, and a row once it has been made the chosen one.
TEST(RowDescription, EachKindOfRowInWords) {
  struct Case {
    const char* kind;
    PresetState preset;
    bool chosen;
    const char* paperPath;
    const char* expected;
  };
  const Case cases[] = {
      {"first row, chosen", PresetState::Available, true, "", "選択中"},
      {"first row, not chosen", PresetState::Available, false, "", "選択できます"},
      {"printer's current preset, chosen", PresetState::Current, true, "カット紙", "選択中、給紙方法：カット紙"},
      {"printer's current preset, another chosen", PresetState::Current, false, "カット紙",
       "選択できます、給紙方法：カット紙"},
      {"available preset", PresetState::Available, false, "前トラクタ", "選択できます、給紙方法：前トラクタ"},
      {"available preset, chosen by the user", PresetState::Available, true, "ロール紙", "選択中、給紙方法：ロール紙"},
      {"unavailable preset", PresetState::Unavailable, false, "後トラクタ", "選択できません、給紙方法：後トラクタ"},
      {"undefined preset", PresetState::Undefined, false, "", "選択できません"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const RowState state = c.chosen ? StateChosen : ListedState(c.preset);
    EXPECT_EQ(c.expected, DescribeRow(state, c.paperPath, Words()));
  }
}

// The list's state bits hold no image (0) or the blank fourth one (4) for no row: no word.
TEST(RowDescription, AStateImageNoRowShowsHasNoWord) {
  for (unsigned image : {0u, 4u, 15u}) {
    SCOPED_TRACE(image);
    EXPECT_EQ("", StateWord(image, Words()));
    EXPECT_EQ("", DescribeRow(image, "", Words()));
  }
}

}  // namespace
