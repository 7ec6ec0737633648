// The trace's line format: one line per entry, bytes as hex and readable text.
#include <gtest/gtest.h>

#include <string>

#include "platform/TraceText.h"

namespace {

TEST(TraceLine, StampTextAndOneLineEnd) {
  const trace::Stamp stamp{2026, 12, 6, 9, 3, 7, 45, 1234, 56};
  EXPECT_EQ(trace::FormatLine(stamp, "start"), "2026-12-06 09:03:07.045 [1234:56] start\r\n");
  // A line break inside the text never starts a second line.
  EXPECT_EQ(trace::FormatLine(stamp, "a\r\nb\tc"), "2026-12-06 09:03:07.045 [1234:56] a  b c\r\n");
  // UTF-8 passes unchanged.
  EXPECT_EQ(trace::FormatLine(stamp, u8"ソフト表"), u8"2026-12-06 09:03:07.045 [1234:56] ソフト表\r\n");
}

TEST(TraceBytes, HexAndReadableText) {
  struct Case {
    std::string bytes;
    const char* text;
  } cases[] = {
      {"", "0 bytes: | "},
      {"C", "1 byte: 43 | C"},
      {std::string("CM\x02\x00\x01\x05", 6), "6 bytes: 43 4D 02 00 01 05 | CM...."},
      {"\x1B(R", "3 bytes: 1B 28 52 | .(R"},
      // Whole Shift-JIS characters read as characters (in UTF-8), trail bytes below 0x80
      // included; a lead byte without its trail is a dot.
      {"\x94\x5B\x95\x69", u8"4 bytes: 94 5B 95 69 | 納品"},
      {"\x83\x5C\x83\x74\x83\x67\x95\x5C", u8"8 bytes: 83 5C 83 74 83 67 95 5C | ソフト表"},
      {"\x94", "1 byte: 94 | ."},
      {"\x94\x0D", "2 bytes: 94 0D | .."},
      {"\xFF\x7F", "2 bytes: FF 7F | .."},
      // Half-width katakana, common in form names, are characters too: "ｾｲｷｭｳ".
      {"\xBE\xB2\xB7\xAD\xB3", u8"5 bytes: BE B2 B7 AD B3 | ｾｲｷｭｳ"},
      // A pair the code page leaves empty, and bytes outside it, are dots, one per byte.
      {"\x85@A", "3 bytes: 85 40 41 | ..A"},
      {"\x80\xA0\xFD", "3 bytes: 80 A0 FD | ..."},
      // The user-defined area has characters, but none to read.
      {"\xF0\x40", "2 bytes: F0 40 | .."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trace::DescribeBytes(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()), c.text);
  }
}

}  // namespace
