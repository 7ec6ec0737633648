// Code page 932 text rules: lead bytes, case folding, whole-character prefixes.
#include <gtest/gtest.h>
#include "platform/Mbcs.h"

TEST(Mbcs, LeadByteRanges) {
  for (int c : {0x81, 0x9F, 0xE0, 0xFC}) EXPECT_TRUE(mbcs::IsLeadByte(c)) << c;
  for (int c : {0x00, 0x41, 0x5C, 0x80, 0xA0, 0xA1, 0xDF, 0xFD, 0xFF}) EXPECT_FALSE(mbcs::IsLeadByte(c)) << c;
}

TEST(Mbcs, CompareNoCase) {
  struct Case { const char* a; const char* b; bool equal; } cases[] = {
    {"abc", "ABC", true},
    {"Printer-1", "printer-1", true},
    {"abc", "abcd", false},
    {"", "", true},
    // 0x83 0x61 is a double-byte character whose trail byte is 'a': never folded to 'A'.
    {"\x83\x61", "\x83\x41", false},
    {"\x83\x61x", "\x83\x61X", true},
    // Half-width katakana are single bytes and have no case.
    {"\xB1", "\xB1", true},
  };
  for (const auto& c : cases) EXPECT_EQ(c.equal, mbcs::EqualNoCase(c.a, c.b)) << c.a << " / " << c.b;
}

TEST(Mbcs, StartsWithNoCase) {
  EXPECT_TRUE(mbcs::StartsWithNoCase("[MODEL-X] comment", "[model-x]"));
  EXPECT_FALSE(mbcs::StartsWithNoCase("[MOD", "[model-x]"));
}

TEST(Mbcs, WholeCharPrefixNeverSplitsADoubleByteCharacter) {
  EXPECT_EQ(2u, mbcs::WholeCharPrefix("ab\x83\x61", 3));
  EXPECT_EQ(4u, mbcs::WholeCharPrefix("ab\x83\x61", 4));
  EXPECT_EQ(4u, mbcs::WholeCharPrefix("ab\x83\x61", 10));
}
