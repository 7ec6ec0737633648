// BinaryData: the command notation reader, sub-ranges, search, length changes and copies.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

#include "printer/BinaryData.h"
#include "tests/native/HexText.h"

namespace {

BinaryData Bytes(const char* notation) { return BinaryData(std::string(notation)); }

}  // namespace

TEST(BinaryData, ReadsTheCommandNotation) {
  struct Case { std::string text; const char* bytes; } cases[] = {
    // The fixed commands and envelopes of the printer traffic.
    {"\"CN\"020000", "43 4E 02 00 00"},
    {"\"SV\"0000", "53 56 00 00"},
    {"\"CM\"020001", "43 4D 02 00 01"},
    {"\"CM:\"", "43 4D 3A"},
    {"\";\"0C", "3B 0C"},
    {"1B\"(R\"080000\"REMOTE1\"", "1B 28 52 08 00 00 52 45 4D 4F 54 45 31"},
    {"1B000000", "1B 00 00 00"},
    {"03000000", "03 00 00 00"},
    {"0d0a", "0D 0A"},
    {"0D0A", "0D 0A"},
    // Nothing to read.
    {"", ""},
    {" \t\r\n,-./", ""},
    {"\"", ""},
    {"\"\"", ""},
    // Doubled quotes inside a run; a run never closed runs to the end.
    {"\"\"\"\"", "22"},
    {"\"a\"\"", "61 22"},
    {"\"ab", "61 62"},
    {"\"a\"\"b\"", "61 22 62"},
    // Digits pair from the left; a single digit before a separator, quote or end stands alone.
    {"123", "12 03"},
    {"5", "05"},
    {"A 5", "0A 05"},
    {"A\"b\"C", "0A 62 0C"},
    {"FFF", "FF 0F"},
    {"1 2 3", "01 02 03"},
    {"ff,00-7f", "FF 00 7F"},
    // Any byte from 0x30 up outside quotes is a digit; those that are not hexadecimal count 0.
    {"0x1B", "00 1B"},
    {"G7", "07"},
    {"\x82\xA0", "00"},
    {"\x82\xA0\x82\xA0", "00 00"},
    // Inside quotes every byte stands as it is: control bytes, 00 and double-byte characters.
    {"\"\x82\xA0\r\"", "82 A0 0D"},
    {std::string("\"a\0b\"", 5), "61 00 62"},
    // A quoted run may follow digits directly and be followed by them.
    {"1B\"x\"2", "1B 78 02"},
  };
  for (const auto& c : cases) {
    const BinaryData data(c.text);
    EXPECT_EQ(c.bytes, Hex(data)) << "notation: " << c.text;
    EXPECT_LE(static_cast<size_t>(data.GetLength()), c.text.size()) << "notation: " << c.text;
  }
}

TEST(BinaryData, HexDigitValue) {
  struct Case { char c; int value; } cases[] = {
    {'0', 0}, {'9', 9}, {'A', 10}, {'F', 15}, {'a', 10}, {'f', 15},
    {'G', 0}, {'g', 0}, {'x', 0}, {' ', 0}, {'"', 0}, {'\0', 0}, {'\x82', 0}, {'\xFF', 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value, BinaryData::HexDigitValue(c.c)) << int(c.c);
}

TEST(BinaryData, Constructors) {
  EXPECT_EQ(0, BinaryData().GetLength());
  EXPECT_EQ(nullptr, BinaryData().GetData());
  EXPECT_EQ("00 00 00", Hex(BinaryData(3)));
  EXPECT_EQ("", Hex(BinaryData(0)));
  EXPECT_EQ("1B 1B", Hex(BinaryData(BinaryData::BYTE{0x1B}, 2)));
  EXPECT_EQ("", Hex(BinaryData(BinaryData::BYTE{0x1B}, 0)));
  const unsigned char raw[] = {0x00, 0x43, 0xFF};
  EXPECT_EQ("00 43 FF", Hex(BinaryData(raw, 3)));
  EXPECT_EQ("00 43", Hex(BinaryData(raw, 2)));
  EXPECT_EQ("", Hex(BinaryData(raw, 0)));
}

// No caller passes a negative count; it gives an empty string instead of a huge allocation.
TEST(BinaryData, NegativeCountsGiveEmptyStrings) {
  const unsigned char raw[] = {1, 2};
  EXPECT_EQ(0, BinaryData(-1).GetLength());
  EXPECT_EQ(0, BinaryData(BinaryData::BYTE{7}, -5).GetLength());
  EXPECT_EQ(0, BinaryData(raw, -2).GetLength());
  BinaryData data(raw, 2);
  data.SetLength(-1);
  EXPECT_EQ(0, data.GetLength());
}

TEST(BinaryData, SetLengthKeepsThePrefixAndClearsWhatItAdds) {
  BinaryData data(BinaryData::BYTE{0xAA}, 30);
  data.GetData()[0] = 0x11;
  data.SetLength(1);
  EXPECT_EQ("11", Hex(data));
  data.SetLength(4);
  EXPECT_EQ("11 00 00 00", Hex(data));
  data.SetLength(0);
  EXPECT_EQ(0, data.GetLength());
  EXPECT_EQ(nullptr, data.GetData());
  data.SetLength(2);
  EXPECT_EQ("00 00", Hex(data));
}

TEST(BinaryData, Mid) {
  const BinaryData ten = Bytes("00 01 02 03 04 05 06 07 08 09");
  const BinaryData three = Bytes("0A 0B 0C");
  struct Case { const BinaryData* data; int start; int count; const char* bytes; } cases[] = {
    {&ten, 1, 20, "01 02 03 04 05 06 07 08 09"},
    {&ten, 2, 3, "02 03 04"},
    {&ten, 9, -1, "09"},
    {&ten, 0, 0, ""},
    {&ten, 4, 0, ""},
    // A start at or past the end starts again at byte 0: the result is not empty.
    {&three, 3, -1, "0A 0B 0C"},
    {&three, 50, 2, "0A 0B"},
    // Any negative count means "to the end".
    {&three, 1, -7, "0B 0C"},
    // No caller makes a negative start; it is taken as 0.
    {&three, -1, -1, "0A 0B 0C"},
    {&three, -2, 1, "0A"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.bytes, Hex(c.data->Mid(c.start, c.count))) << "Mid(" << c.start << ", " << c.count << ")";
  }
  EXPECT_EQ("0B 0C", Hex(three.Mid(1)));
  EXPECT_EQ("", Hex(BinaryData().Mid(0)));
  EXPECT_EQ("", Hex(BinaryData().Mid(3, 2)));
}

TEST(BinaryData, Find) {
  const BinaryData text = Bytes("\"xCM:aCM:\"");
  struct Case { const char* pattern; int position; } cases[] = {
    {"\"CM:\"", 1},       // occurs twice: the first
    {"\"x\"", 0},
    {"\":\"", 3},
    {"\"a\"", 4},
    {"\"CM:aCM:\"", 1},   // ends the string
    {"\"CM;\"", -1},
    {"\"xCM:aCM:!\"", -1}, // longer than the string
    {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.position, text.Find(Bytes(c.pattern))) << c.pattern;
  EXPECT_EQ(0, BinaryData().Find(BinaryData()));
  EXPECT_EQ(-1, BinaryData().Find(Bytes("00")));
  // 00 bytes are ordinary bytes.
  EXPECT_EQ(2, Bytes("01 00 00 0C").Find(Bytes("00 0C")));
}

TEST(BinaryData, Equality) {
  EXPECT_TRUE(BinaryData() == BinaryData());
  EXPECT_TRUE(BinaryData() == BinaryData(0));
  EXPECT_TRUE(Bytes("43 4D") == Bytes("\"CM\""));
  EXPECT_FALSE(Bytes("43 4D") == Bytes("43 4E"));
  // A prefix is not equal.
  EXPECT_FALSE(Bytes("43 4D") == Bytes("43 4D 00"));
  EXPECT_FALSE(Bytes("43 4D 00") == Bytes("43 4D"));
  EXPECT_FALSE(BinaryData() == Bytes("00"));
  EXPECT_TRUE(Bytes("43 4D") != Bytes("43"));
}

TEST(BinaryData, Concatenation) {
  const BinaryData head = Bytes("\"CN\"");
  EXPECT_EQ("43 4E 02 00", Hex(head + Bytes("02 00")));
  EXPECT_EQ("43 4E", Hex(head + BinaryData()));
  EXPECT_EQ("43 4E", Hex(BinaryData() + head));
  EXPECT_EQ("43 4E", Hex(head));

  BinaryData command = head;
  command += Bytes("0200");
  command += BinaryData::BYTE{0x00};
  command += BinaryData::BYTE{0x03};
  EXPECT_EQ("43 4E 02 00 00 03", Hex(command));

  BinaryData empty;
  empty += BinaryData::BYTE{0x00};
  EXPECT_EQ("00", Hex(empty));

  BinaryData twice = Bytes("01 02");
  twice += twice;
  EXPECT_EQ("01 02 01 02", Hex(twice));
}

TEST(BinaryData, CopiesAreIndependent) {
  const BinaryData original = Bytes("01 02 03");
  BinaryData copy(original);
  copy.GetData()[0] = 0xFF;
  EXPECT_EQ("01 02 03", Hex(original));

  BinaryData assigned = Bytes("09");
  assigned = original;
  assigned.GetData()[1] = 0xFF;
  EXPECT_EQ("01 FF 03", Hex(assigned));
  EXPECT_EQ("01 02 03", Hex(original));

  const BinaryData part = original.Mid(1);
  BinaryData sum = original + part;
  sum.GetData()[1] = 0xEE;
  EXPECT_EQ("02 03", Hex(part));
  EXPECT_EQ("01 02 03", Hex(original));
}

TEST(BinaryData, SelfAssignmentKeepsTheBytes) {
  BinaryData data = Bytes("01 02 03");
  BinaryData& same = data;
  data = same;
  EXPECT_EQ("01 02 03", Hex(data));
  data = std::move(same);
  EXPECT_EQ("01 02 03", Hex(data));
}

TEST(BinaryData, MoveLeavesTheSourceEmpty) {
  BinaryData source = Bytes("01 02");
  BinaryData target(std::move(source));
  EXPECT_EQ("01 02", Hex(target));
  EXPECT_EQ(0, source.GetLength());  // NOLINT(bugprone-use-after-move): moved-from state is defined
  source = Bytes("03");
  target = std::move(source);
  EXPECT_EQ("03", Hex(target));
}
