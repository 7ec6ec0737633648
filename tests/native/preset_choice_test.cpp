// Which preset select and ensure make current: by number, or by the name the printer keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmd/ChoiceOutput.h"
#include "cmd/PresetChoice.h"

namespace {

// The display text and the paper path members stay at their defaults, so the cases below rest on
// number, name and state alone.
PresetRow Row(int number, const std::string& name, PresetState state) {
  PresetRow row;
  row.number = number;
  row.name = name;
  row.state = state;
  return row;
}

// Twin and twin, both available, make a name ambiguous, whereas the two rows called Once differ in
// state, so that 7 can win over 8. Row 4 has an empty name and must not be found by one.
TEST(ChoosePreset, ByNumberOrByName) {
  const std::vector<PresetRow> rows = {
      Row(0, u8"[通常]", PresetState::Available), Row(1, u8"月末伝票", PresetState::Available),
      Row(2, "Bill", PresetState::Current),       Row(3, "Twin", PresetState::Available),
      Row(4, "", PresetState::Undefined),         Row(5, "Label", PresetState::Unavailable),
      Row(6, "twin", PresetState::Available),     Row(7, "Once", PresetState::Available),
      Row(8, "Once", PresetState::Unavailable),
  };
  // A number of -1 means that none was given and the name decides. With a number, an empty name is
  // no condition, while a name that is given must still fit the row with that number.
  struct Case {
    std::string name;
    int number;
    int chosen;  // -1: refused
    const char* refusal;
  } cases[] = {
      {"", 1, 1, ""},
      {"", 0, 0, ""},
      {"", 2, 2, ""},
      {"", 9, -1, "preset 9 is not listed"},
      {"", 4, -1, "preset 4 is undefined and cannot be selected"},
      {"", 5, -1, "preset 5 is unavailable and cannot be selected"},
      {u8"月末伝票", -1, 1, ""},
      {"bill", -1, 2, ""},  // letters without case, as names are compared everywhere
      {"Once", -1, 7, ""},  // an unavailable preset of the same name does not count
      {"Twin", -1, -1, "2 presets are named \"Twin\" (3, 6); nothing was selected"},
      {"Label", -1, -1, "preset 5 \"Label\" is unavailable and cannot be selected"},
      {u8"月末", -1, -1, u8"no preset is named \"月末\""},
      {"", -1, -1, "no preset is named \"\""},  // an undefined preset has no name to match
      // Both: that number, which must still have that name (a desired state read back).
      {u8"月末伝票", 1, 1, ""},
      {"BILL", 2, 2, ""},
      {"Twin", 6, 6, ""},  // the number settles a name that two presets carry
      {"Bill", 1, -1, u8"preset 1 is named \"月末伝票\" now, not \"Bill\"; nothing was selected"},
      {"Slip", 4, -1, "preset 4 is undefined now, not \"Slip\""},
      {"Label", 5, -1, "preset 5 is unavailable and cannot be selected"},
      {"Slip", 9, -1, "preset 9 is not listed"},
  };
  // The number comes first in the trace because many cases share an empty name.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.number) + " " + c.name);
    const PresetChoice choice = ChoosePreset(rows, c.number, c.name);
    if (c.chosen < 0) {
      EXPECT_EQ(choice.row, nullptr);
      // The expected refusal is searched for as a part of the message, so wording around it may
      // change without failing the case.
      EXPECT_NE(choice.refusal.find(c.refusal), std::string::npos) << choice.refusal;
    } else {
      // ASSERT stops here with the refusal as the message, since the next line would otherwise
      // dereference null.
      ASSERT_NE(choice.row, nullptr) << choice.refusal;
      EXPECT_EQ(choice.row->number, c.chosen);
      EXPECT_EQ(choice.refusal, "");
    }
  }
}

TEST(ChoiceOutput, SelectAndEnsureForScripts) {
  ChoiceResult result;
  // The members are number, state, name, display text, path code and path. The display text "3
  // Slip" differs from the name on purpose: neither output may contain it.
  result.after = {3, "current", "Slip", "3 Slip", 2, "Rear"};
  EXPECT_EQ(FormatChoiceJson(result),
            "{\"selected\": {\"number\": 3, \"name\": \"Slip\", \"state\": \"current\", \"paperPathCode\": 2, "
            "\"paperPath\": \"Rear\"}}\r\n");
  EXPECT_EQ(FormatChoiceCsv(result), "number,state,name,paperPathCode,paperPath\r\n3,current,Slip,2,Rear\r\n");
  // `ensure` switches the layout: JSON goes from one "selected" object to before, after and
  // changed, and CSV gains a first column. As `hasBefore` is still unset, "before" must be null
  // rather than an object of default values.
  result.ensure = true;
  result.changed = false;
  EXPECT_EQ(FormatChoiceJson(result),
            "{\"before\": null, \"after\": {\"number\": 3, \"name\": \"Slip\", \"state\": \"current\", "
            "\"paperPathCode\": 2, \"paperPath\": \"Rear\"}, \"changed\": false}\r\n");
  EXPECT_EQ(FormatChoiceCsv(result),
            "changed,number,state,name,paperPathCode,paperPath\r\nfalse,3,current,Slip,2,Rear\r\n");
  result.hasBefore = true;
  result.changed = true;
  // The CSV has no columns for the earlier preset, so just the JSON is checked for it.
  result.before = {1, "current", "Bill", "1 Bill", -1, ""};
  EXPECT_NE(FormatChoiceJson(result).find("{\"before\": {\"number\": 1, \"name\": \"Bill\""), std::string::npos);
  EXPECT_NE(FormatChoiceJson(result).find("\"changed\": true}\r\n"), std::string::npos);

  // A check says so as a member and a last column.
  result.whatIf = true;
  EXPECT_NE(FormatChoiceJson(result).find("\"changed\": true, \"whatIf\": true}\r\n"), std::string::npos);
  EXPECT_EQ(FormatChoiceCsv(result),
            "changed,number,state,name,paperPathCode,paperPath,whatIf\r\ntrue,3,current,Slip,2,Rear,true\r\n");
  // `hasBefore` and `changed` are still true here, which shows that without `ensure` neither of
  // them reaches the output, while `whatIf` does.
  result.ensure = false;
  EXPECT_NE(FormatChoiceJson(result).find("\"paperPath\": \"Rear\"}, \"whatIf\": true}\r\n"), std::string::npos);
  EXPECT_EQ(FormatChoiceCsv(result),
            "number,state,name,paperPathCode,paperPath,whatIf\r\n3,current,Slip,2,Rear,true\r\n");
}

}  // namespace
