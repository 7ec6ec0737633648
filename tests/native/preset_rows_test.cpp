// The rows of the preset list: order, states, labels, names and paper feed paths.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "printer/BinaryData.h"
#include "printer/PresetRows.h"

namespace {

// A record in the notation: number, name padded to 20 bytes, path code, 5 unused bytes, state.
std::string RecordNotation(int number, const std::string& name, int path, int state) {
  char text[32];
  std::snprintf(text, sizeof text, "%02X \"", number);
  std::string notation = text + name + "\"";
  for (size_t i = name.size(); i < 20; ++i) notation += " 00";
  std::snprintf(text, sizeof text, " %04X 0000000000 %02X", path, state);
  return notation + text;
}

std::unique_ptr<SlipMemory> Preset(int number, const std::string& payloadNotation) {
  auto preset = std::make_unique<SlipMemory>(number);
  const std::string reply = "OK\r\nCM:" + payloadNotation + ";\x0C";
  preset->SetReply(BinaryData(reply.data(), static_cast<int>(reply.size())));
  return preset;
}

PresetRowSources Sources() {
  PresetRowSources sources;
  sources.firstRowText = "0 [通常]";
  sources.firstRowName = "[通常]";
  sources.undefinedText = "[未定義]";
  sources.label = [](int number) { return number == 6 ? std::string("6 (臨時)") : std::string(); };
  sources.paperPathName = [](int code) { return code == -1 ? std::string("?") : "path" + std::to_string(code); };
  return sources;
}

TEST(PresetRows, EveryKindOfRecord) {
  SlipMemoryList presets;
  presets.push_back(Preset(1, RecordNotation(1, "Invoice", 1, 2)));
  presets.push_back(Preset(2, RecordNotation(2, "Bill", 3, 1)));
  presets.push_back(Preset(3, RecordNotation(3, "", 0, 2)));       // no name: undefined
  presets.push_back(Preset(4, RecordNotation(4, "Label", 4, 3)));  // state 3: unavailable
  presets.push_back(Preset(5, "05"));                              // short record: no row
  presets.push_back(Preset(6, RecordNotation(6, "Quote", 2, 0)));  // state 0: no name
  std::string shortRecord = "07 \"Short\"";                        // 21 bytes: number and name only
  for (int i = 0; i < 15; ++i) shortRecord += " 00";
  presets.push_back(Preset(7, shortRecord));
  presets.push_back(Preset(8, RecordNotation(8, "Slip", 0x1234, 1)));

  const std::vector<PresetRow> rows = BuildPresetRows(presets, Sources());
  struct Expected {
    int number;
    const char* text;
    const char* name;
    PresetState state;
    int code;
    const char* path;
  } expected[] = {
      {0, "0 [通常]", "[通常]", PresetState::Available, -1, ""},
      {1, "1 Invoice", "Invoice", PresetState::Available, 1, "path1"},
      {2, "2 Bill", "Bill", PresetState::Current, 3, "path3"},
      {3, "3 [未定義]", "", PresetState::Undefined, -1, ""},
      {4, "4 Label", "Label", PresetState::Unavailable, 4, "path4"},
      {6, "6 (臨時) [未定義]", "", PresetState::Undefined, -1, ""},
      // 21 bytes: a name but no paper path word; the library is still asked, with -1.
      {7, "7 Short", "Short", PresetState::Unavailable, -1, "?"},
      {8, "8 Slip", "Slip", PresetState::Current, 0x1234, "path4660"},
  };
  ASSERT_EQ(rows.size(), std::size(expected));
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].number, expected[i].number);
    EXPECT_EQ(rows[i].text, expected[i].text);
    EXPECT_EQ(rows[i].name, expected[i].name);
    EXPECT_EQ(rows[i].state, expected[i].state);
    EXPECT_EQ(rows[i].paperPathCode, expected[i].code);
    EXPECT_EQ(rows[i].paperPath, expected[i].path);
  }
  // Of two current presets the later one is the dialog's chosen row.
  ASSERT_NE(FindCurrentRow(rows), nullptr);
  EXPECT_EQ(FindCurrentRow(rows)->number, 8);
  EXPECT_EQ(ChosenRow(rows), FindCurrentRow(rows));
  EXPECT_EQ(FindRow(rows, 5), nullptr);
  EXPECT_EQ(FindRow(rows, 0), &rows[0]);

  // As the dialog shows them: the earlier current preset is available, the later one current.
  std::vector<PresetRow> shown = rows;
  SettleCurrent(shown);
  EXPECT_EQ(shown[2].state, PresetState::Available);
  EXPECT_EQ(shown[7].state, PresetState::Current);
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i != 2) EXPECT_EQ(shown[i].state, rows[i].state) << i;
  }
}

TEST(PresetRows, NoRecordsLeaveTheFirstRowAlone) {
  const std::vector<PresetRow> rows = BuildPresetRows({}, Sources());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].number, 0);
  EXPECT_EQ(FindCurrentRow(rows), nullptr);
}

// With no stored preset current the printer is in its plain state: the first row is the chosen
// row, and the one current row once settled.
TEST(PresetRows, NoPresetCurrentChoosesTheFirstRow) {
  SlipMemoryList presets;
  presets.push_back(Preset(1, RecordNotation(1, "Invoice", 1, 2)));
  presets.push_back(Preset(2, RecordNotation(2, "Label", 4, 3)));
  std::vector<PresetRow> rows = BuildPresetRows(presets, Sources());
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(FindCurrentRow(rows), nullptr);
  EXPECT_EQ(ChosenRow(rows), &rows[0]);
  SettleCurrent(rows);
  EXPECT_EQ(rows[0].state, PresetState::Current);
  EXPECT_EQ(rows[1].state, PresetState::Available);
  EXPECT_EQ(rows[2].state, PresetState::Unavailable);
  EXPECT_EQ(FindCurrentRow(rows), &rows[0]);
  EXPECT_EQ(ChosenRow({}), nullptr);
}

TEST(PresetRows, StatesAndTheirNames) {
  struct Case {
    PresetState state;
    bool selectable;
    const char* name;
  } cases[] = {
      {PresetState::Current, true, "current"},
      {PresetState::Available, true, "available"},
      {PresetState::Unavailable, false, "unavailable"},
      {PresetState::Undefined, false, "undefined"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsSelectable(c.state), c.selectable) << c.name;
    EXPECT_STREQ(StateName(c.state), c.name);
  }
}

}  // namespace
