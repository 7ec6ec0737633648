// The console program's output: table alignment, CSV quoting, JSON escaping, display widths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmd/PresetOutput.h"

namespace {

// The members are number, state, name, display text, path code and path. The table prints the
// display text, CSV and JSON the name, so the undefined row shows "4 [未定義]" in one and an empty
// name in the others. The last row has a comma, quotes and outer blanks to exercise the quoting.
std::vector<OutputRow> SampleRows() {
  OutputRow first{0, "available", "[通常]", "0 [通常]", -1, ""};
  OutputRow current{1, "current", "納品書", "1 納品書", 1, "トレイ1"};
  OutputRow undefined{4, "undefined", "", "4 [未定義]", -1, ""};
  OutputRow quoted{12, "unavailable", "a,\"b\"", "12 a,\"b\"", 3, " x "};
  return {first, current, undefined, quoted};
}

// Widths are terminal columns, not bytes or characters: "[未定義]" is 1 + 3 * 2 + 1 = 8. A byte that
// is not valid UTF-8 counts as one column.
TEST(DisplayWidth, CountsWideCharactersTwice) {
  struct Case {
    const char* text;
    size_t width;
  } cases[] = {
      {"", 0},     {"abc", 3},      {"納品書", 6}, {"ｷｬﾝｾﾙ", 5},  // half-width katakana
      {"ＡＢ", 4}, {"[未定義]", 8}, {"\xFF", 1},   {"é", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(DisplayWidth(c.text), c.width) << c.text;
}

// A column is as wide as its widest cell or header, plus two blanks. "4 [未定義]" takes 10 columns,
// so the path starts 12 columns after the name. Numbers are set right under "No.", and line ends
// carry no blanks: " x " loses its last one and a row without a path stops after its name.
TEST(FormatTable, AlignsColumnsByDisplayWidth) {
  const std::string expected =
      "No.  State        Name        Paper feed path\r\n"
      "  0  available    0 [通常]\r\n"
      "  1  current      1 納品書    トレイ1\r\n"
      "  4  undefined    4 [未定義]\r\n"
      " 12  unavailable  12 a,\"b\"     x\r\n";
  EXPECT_EQ(FormatTable(SampleRows()), expected);
  // With no rows the headers alone set the widths.
  EXPECT_EQ(FormatTable({}), "No.  State  Name  Paper feed path\r\n");
}

// A path code of -1 stands for no code and becomes an empty field, not the text -1.
TEST(FormatCsv, HeaderAndQuotedFields) {
  const std::string expected =
      "number,state,name,paperPathCode,paperPath\r\n"
      "0,available,[通常],,\r\n"
      "1,current,納品書,1,トレイ1\r\n"
      "4,undefined,,,\r\n"
      "12,unavailable,\"a,\"\"b\"\"\",3,\" x \"\r\n";
  EXPECT_EQ(FormatCsv(SampleRows()), expected);
}

// A blank inside a field needs no quotes, but one at either end does. A quote is doubled within
// the enclosing pair, so a lone quote becomes four.
TEST(CsvField, QuotesOnlyWhenNeeded) {
  struct Case {
    const char* text;
    const char* field;
  } cases[] = {
      {"", ""},           {"plain", "plain"},           {"a b", "a b"},         {"a,b", "\"a,b\""},
      {"\"", "\"\"\"\""}, {"line\r\n", "\"line\r\n\""}, {" lead", "\" lead\""}, {"trail ", "\"trail \""},
  };
  for (const Case& c : cases) EXPECT_EQ(CsvField(c.text), c.field) << c.text;
}

// The missing path code is null, whereas a missing name or path stays an empty string, so all
// objects have the same members.
TEST(FormatJson, ArrayOfObjects) {
  const std::string expected =
      "[\r\n"
      "  {\"number\": 0, \"name\": \"[通常]\", \"state\": \"available\", \"paperPathCode\": null, \"paperPath\": "
      "\"\"},\r\n"
      "  {\"number\": 1, \"name\": \"納品書\", \"state\": \"current\", \"paperPathCode\": 1, \"paperPath\": "
      "\"トレイ1\"},\r\n"
      "  {\"number\": 4, \"name\": \"\", \"state\": \"undefined\", \"paperPathCode\": null, \"paperPath\": \"\"},\r\n"
      "  {\"number\": 12, \"name\": \"a,\\\"b\\\"\", \"state\": \"unavailable\", \"paperPathCode\": 3, \"paperPath\": "
      "\" x \"}\r\n"
      "]\r\n";
  EXPECT_EQ(FormatJson(SampleRows()), expected);
  EXPECT_EQ(FormatJson({}), "[]\r\n");
}

TEST(JsonString, EscapesAndRepairs) {
  struct Case {
    // std::string instead of a char pointer, since one case holds a zero byte that would end a C
    // string early.
    std::string text;
    std::string json;
  } cases[] = {
      {"", "\"\""},
      {"納品書", "\"納品書\""},
      {"a\"b\\c/", "\"a\\\"b\\\\c/\""},
      {"\n\r\t\b\f", "\"\\n\\r\\t\\b\\f\""},
      {std::string("\x01\x1F\x7F", 3), "\"\\u0001\\u001f\\u007f\""},
      {std::string("a\0b", 3), "\"a\\u0000b\""},
      // Bytes that are not UTF-8 (here Shift-JIS, a lone continuation, an overlong form, a
      // surrogate, a cut sequence) each become U+FFFD.
      {"\x94\x5B", "\"\xEF\xBF\xBD[\""},
      {"\x80", "\"\xEF\xBF\xBD\""},
      {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xE7\xB4", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
  };
  // Replacement goes byte by byte, not once per broken sequence: E7 B4 gives two U+FFFD. After the
  // bad byte 94, 5B is read afresh as a plain bracket and kept.
  for (const Case& c : cases) EXPECT_EQ(JsonString(c.text), c.json) << c.text;
}

}  // namespace

// Padding counts columns, not bytes: a wide character takes two, and a text that is as wide or
// wider stays as it is.
TEST(PresetOutput, PadsToDisplayWidth) {
  // `right` and `left` name the side that gets the blanks, not the side the text is set against:
  // PadRight puts them after the text. "経理" is six bytes but four columns, so a width of 5 adds
  // one blank.
  struct Case {
    const char* text;
    size_t width;
    const char* right;
    const char* left;
  } cases[] = {
      {"ab", 4, "ab  ", "  ab"},
      {u8"経理", 5, u8"経理 ", u8" 経理"},
      {u8"経理", 4, u8"経理", u8"経理"},
      {"abc", 2, "abc", "abc"},
      {"", 1, " ", " "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PadRight(c.text, c.width), c.right) << c.text;
    EXPECT_EQ(PadLeft(c.text, c.width), c.left) << c.text;
  }
  // Blanks at the start and inside must survive, as the table relies on leading ones to align its
  // numbers.
  EXPECT_EQ(TrimTrailingBlanks(" a b  "), " a b");
}
