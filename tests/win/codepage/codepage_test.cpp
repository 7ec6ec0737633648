// The program's code page conversions beside Windows' own: the code page 932 table must read
// every byte string as MultiByteToWideChar(932) does, and a name goes into a code page only
// character for character.
#include <windows.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/Cp932.h"
#include "platform/Unicode.h"

namespace {

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 0xF];
    out += ' ';
  }
  return out;
}

// Every single byte and every pair of bytes: lead and trail bytes, pairs the code page leaves
// empty, lead bytes before bytes that are no trail bytes, and a lead byte cut off at the end.
TEST(Cp932Table, ReadsEveryByteAndPairAsWindowsDoes) {
  int pairs = 0;
  int differences = 0;
  for (int first = 0; first < 256; ++first) {
    const std::string single(1, static_cast<char>(first));
    EXPECT_EQ(platform::FromCodePage(single, 932), cp932::ToUtf8(single)) << Hex(single);
    for (int second = 0; second < 256; ++second) {
      const std::string pair = {static_cast<char>(first), static_cast<char>(second)};
      ++pairs;
      if (platform::FromCodePage(pair, 932) != cp932::ToUtf8(pair) && ++differences <= 20) {
        ADD_FAILURE() << Hex(pair) << ": Windows " << Hex(platform::FromCodePage(pair, 932)) << ", table "
                      << Hex(cp932::ToUtf8(pair));
      }
    }
  }
  EXPECT_EQ(65536, pairs);
  EXPECT_EQ(0, differences);
}

TEST(Cp932Table, ReadsWholeNamesAsWindowsDoes) {
  for (const std::string name : {"\x83\x5C\x83\x74\x83\x67\x95\x5C", "\x8E\xE8\x8D\xB7\x82\xB5",
                                 "\xBE\xB2\xB7\xAD\xB3\x20\x8F\x91", "A\x83\x5C\x83"}) {
    EXPECT_EQ(platform::FromCodePage(name, 932), cp932::ToUtf8(name)) << Hex(name);
  }
}

// What the channel library gets for a printer name, by system code page: the exact bytes, or
// nothing when a character has no exact form (a best fit could name another printer).
TEST(SystemCodePage, NamesGoIntoACodePageOnlyCharacterForCharacter) {
  struct Case {
    const char* what;
    const char* name;
    UINT codePage;
    std::optional<std::string> bytes;
  } cases[] = {
      {"932", u8"ZQ-5000 デモ", 932, std::string("ZQ-5000 \x83\x66\x83\x82")},
      {"932, trail byte 5C", u8"ソフト表", 932, std::string("\x83\x5C\x83\x74\x83\x67\x95\x5C")},
      {"932, half-width", u8"ｾｲｷｭｳ", 932, std::string("\xBE\xB2\xB7\xAD\xB3")},
      {"1252 has no katakana", u8"ZQ-5000 デモ", 1252, std::nullopt},
      {"1252", u8"Démo", 1252, std::string("D\xE9mo")},
      // Windows' best fit would turn these into other names: e, X, and the 932 backslash.
      {"932 has no e-acute", u8"Démo", 932, std::nullopt},
      {"1252 has no full-width X", u8"Ｘ", 1252, std::nullopt},
      {"932 has no yen sign of its own", u8"¥", 932, std::nullopt},
      // The "Unicode UTF-8 for worldwide language support" option: every name goes as UTF-8.
      {"65001", u8"ZQ-5000 デモ", CP_UTF8, std::string(u8"ZQ-5000 デモ")},
      {"65001, outside the basic plane", u8"𠀋", CP_UTF8, std::string(u8"𠀋")},
      {"empty", "", 1252, std::string()},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> got = platform::ToCodePage(c.name, c.codePage);
    EXPECT_EQ(got.has_value(), c.bytes.has_value()) << c.what;
    if (got && c.bytes) {
      EXPECT_EQ(Hex(*got), Hex(*c.bytes)) << c.what;
    }
  }
}

TEST(Utf16, RoundTripsEveryPlane) {
  const std::string text = u8"ZQ ソフト表 ｾｲｷｭｳ 𠀋 é";
  const std::wstring wide = platform::Wide(text);
  EXPECT_EQ(wide, L"ZQ \u30BD\u30D5\u30C8\u8868 \uFF7E\uFF72\uFF77\uFF6D\uFF73 \U0002000B \u00E9");
  EXPECT_EQ(platform::Utf8(wide), text);
  // Bytes that are not UTF-8 become U+FFFD rather than vanish.
  EXPECT_EQ(platform::Wide("a\xFF"
                           "b"),
            L"a\uFFFDb");
}

}  // namespace
