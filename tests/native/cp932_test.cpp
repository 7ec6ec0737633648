// Code page 932 to Unicode, and the program's UTF-8 text rules: what a Shift-JIS byte string
// from the printer or a profile file reads as, on any system code page.
#include <gtest/gtest.h>

#include <string>

#include "platform/Cp932.h"
#include "platform/Mbcs.h"
#include "platform/Utf8.h"

namespace {

TEST(Cp932, TextReadsAsWindowsReadsIt) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"ASCII, 5C and 7E as they stand", "A\\~", "A\\~"},
      {"trail byte 5C", "\x83\x5C\x83\x74\x83\x67\x95\x5C", u8"ソフト表"},
      {"ideographic space and the first kanji", "\x81\x40\x88\x9F", u8"\u3000亜"},
      {"half-width katakana, both ends", "\xA1\xB1\xDF", u8"｡ｱﾟ"},
      {"half-width name", "\xBE\xB2\xB7\xAD\xB3 A4", u8"ｾｲｷｭｳ A4"},
      {"NEC special characters", "\x87\x40\x87\x90", u8"①≒"},
      {"NEC-selected IBM extension", "\xED\x40", u8"纊"},
      {"IBM extension, first and last", "\xFA\x40\xFC\x4B", u8"ⅰ黑"},
      {"user-defined area to private use", "\xF0\x40\xF9\xFC", u8"\uE000\uE757"},
      {"single bytes outside the code page", "\x80\xA0\xFD\xFE\xFF", u8"\u0080\uF8F0\uF8F1\uF8F2\uF8F3"},
      // Bytes without a character read as U+30FB, as Windows shows them.
      {"lead byte cut off at the end", "\x83\x5C\x83", u8"ソ・"},
      {"pair the code page leaves empty", "\x85@A", u8"・A"},
      {"past the IBM extension", "\xFC\x4C", u8"・"},
      {"row EF is empty", "\xEF\x40", u8"・"},
      // A lead byte takes the next byte with it whatever it is, as Windows reads it.
      {"lead byte before a byte that is no trail", "\x83 A", u8"・A"},
      {"lead byte before a line end", "\x83\x0D\x0A", u8"・\n"},
      {"lead byte before 7F", "\x83\x7F", u8"・"},
      {"lead byte before NUL", std::string("\x83\0A", 3), std::string(u8"・\0A", 5)},
      {"empty", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(cp932::ToUtf8(c.bytes), c.text) << c.what;
}

TEST(Cp932, DecodeTellsWidthAndWhetherTheCodePageAssignsIt) {
  // A table of cases reads best in this order; its padding costs nothing.
  // NOLINTNEXTLINE(clang-analyzer-optin.performance.Padding)
  struct Case {
    std::string bytes;
    char32_t code;
    size_t length;
    bool assigned;
  } cases[] = {
      {"A", U'A', 1, true},
      {std::string(1, '\0'), 0, 1, true},
      {"\xB1", 0xFF71, 1, true},
      {"\x83\x5C", 0x30BD, 2, true},
      {"\x83", cp932::kReplacement, 1, false},
      {"\x83\x20", cp932::kReplacement, 2, false},
      {std::string("\x83\0", 2), cp932::kReplacement, 1, false},
      {"\x85\x40", cp932::kReplacement, 2, false},
  };
  for (const Case& c : cases) {
    const cp932::Character got = cp932::Decode(c.bytes);
    EXPECT_EQ(got.code, c.code);
    EXPECT_EQ(got.length, c.length);
    EXPECT_EQ(got.assigned, c.assigned);
  }
}

// The printer's 20-byte name field may cut the last character in two.
TEST(Cp932, NameCutByItsField) {
  const std::string field = "A\x83\x5C\x83\x74\x83\x67\x95\x5C\x83\x5C\x83\x74\x83\x67\x95\x5C\x83\x5C\x83";
  ASSERT_EQ(20u, field.size());
  EXPECT_EQ(cp932::ToUtf8(field), u8"Aソフト表ソフト表ソ・");
}

TEST(Utf8, AppendsEveryLength) {
  std::string text;
  for (char32_t c : {U'\x7F', U'\x80', U'\u07FF', U'\u0800', U'\uFFFF', U'\U00010000', U'\U0010FFFF'}) {
    utf8::Append(text, c);
  }
  EXPECT_EQ(text, "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF");
}

TEST(Utf8, OnlyLettersAToZFoldCase) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"ZQ-5000 Demo", "zq-5000 DEMO", true},
      {u8"Démo", u8"DéMO", true},
      {u8"É", u8"é", false},    // only single-byte letters fold
      {u8"Ａ", u8"ａ", false},  // full-width letters are characters of their own
      // "あ" ends in the byte 82, a Shift-JIS lead byte: the letter after it still folds.
      {u8"あA", u8"あa", true},
      {u8"ソ", u8"ゾ", false},
      {"ab", "abc", false},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8::EqualNoCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
  EXPECT_TRUE(utf8::StartsWithNoCase(u8"[zq ソフト] x", u8"[ZQ ソフト]"));
  EXPECT_FALSE(utf8::StartsWithNoCase(u8"[zq ソ", u8"[ZQ ソフト]"));
}

// Well-formed UTF-8 as RFC 3629 has it: the inventory's reader and the output's replacement of
// other bytes both go by this.
TEST(Utf8, IsValidOnlyForWellFormedCharacters) {
  struct Case {
    const char* what;
    std::string text;
    bool valid;
  } cases[] = {
      {"empty", "", true},
      {"every length", u8"aé経𠀋", true},
      {"U+FFFD itself", "\xEF\xBF\xBD", true},
      {"U+10FFFF", "\xF4\x8F\xBF\xBF", true},
      {"a lone continuation byte", "a\x80", false},
      {"a cut character", "\xE7\xB5", false},
      {"a lead byte before ASCII",
       "\xC3"
       "a",
       false},
      {"overlong slash", "\xC0\xAF", false},
      {"overlong three bytes", "\xE0\x80\xAF", false},
      {"a surrogate", "\xED\xA0\x80", false},
      {"past U+10FFFF", "\xF4\x90\x80\x80", false},
      {"F5 lead byte", "\xF5\x80\x80\x80", false},
      {"0xFF", "\xFF", false},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8::IsValid(c.text), c.valid) << c.what;
  // Next reads a malformed byte alone and goes on with the next one.
  const std::string text =
      "\xC0\xAF"
      "a";
  size_t i = 0;
  char32_t code = 0;
  EXPECT_FALSE(utf8::Next(text, i, code));
  EXPECT_EQ(i, 1u);
  EXPECT_FALSE(utf8::Next(text, i, code));
  EXPECT_TRUE(utf8::Next(text, i, code));
  EXPECT_EQ(code, U'a');
  EXPECT_EQ(i, 3u);
}

TEST(Utf8, WholeCharPrefixNeverSplitsACharacter) {
  const std::string text = u8"aソ𠀋";  // 1 + 3 + 4 bytes
  EXPECT_EQ(utf8::WholeCharPrefix(text, 100), 8u);
  EXPECT_EQ(utf8::WholeCharPrefix(text, 8), 8u);
  EXPECT_EQ(utf8::WholeCharPrefix(text, 7), 4u);
  EXPECT_EQ(utf8::WholeCharPrefix(text, 4), 4u);
  EXPECT_EQ(utf8::WholeCharPrefix(text, 3), 1u);
  EXPECT_EQ(utf8::WholeCharPrefix(text, 0), 0u);
}

// The table of running copies holds names in the system code page and compares them by that
// code page's characters. What the system's code page changes: 932 pairs a lead byte with the
// next byte; 1252 and 65001 (the UTF-8 option) have no lead bytes, so every letter folds.
TEST(SystemCodePageNames, CaseFoldingFollowsTheCodePagesLeadBytes) {
  struct Case {
    const char* what;
    const char* a;
    const char* b;
    bool under932;
    bool withoutLeadBytes;
  } cases[] = {
      {"ASCII", "Printer A", "PRINTER a", true, true},
      // The same bytes: in 932 one character "ヂ" / "ア"; in 1252 "ƒa" / "ƒA".
      {"932: the trail byte 61 is no letter", "\x83\x61", "\x83\x41", false, true},
      // E0 is "a-grave" in 1252 (written in octal, 340, so that the letter is no hex digit).
      {"1252: a letter after a-grave folds", "\340B", "\340b", false, true},
      // The UTF-8 of "あ" ends in 82, a Shift-JIS lead byte.
      {"65001: a letter after a character ending in 82 folds", u8"あA", u8"あa", false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mbcs::EqualNoCase(c.a, c.b, mbcs::IsLeadByte), c.under932) << c.what;
    EXPECT_EQ(mbcs::EqualNoCase(c.a, c.b, mbcs::NoLeadByte), c.withoutLeadBytes) << c.what;
  }
}

}  // namespace
