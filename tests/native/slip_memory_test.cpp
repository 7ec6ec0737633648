// SlipMemory: remote commands, envelopes per channel type, reply parsing and the record's fields.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "printer/BinaryData.h"
#include "printer/ChannelTypes.h"
#include "printer/SlipMemory.h"
#include "tests/native/HexText.h"

namespace {

BinaryData Raw(const std::string& bytes) { return BinaryData(bytes.data(), static_cast<int>(bytes.size())); }

// The command in the envelope that the channel type needs, as the senders choose it.
BinaryData Wrapped(BinaryData command, std::uint32_t channel) {
  // ChannelCommandRaw matches neither branch and goes out bare; ChannelData gets the remote mode
  // envelope. The command is taken by value because the Wrap functions change their argument in
  // place.
  if (channel == ChannelCommand) {
    WrapCommandFrame(command);
  } else if (channel != ChannelCommandRaw) {
    WrapRemoteMode(command);
  }
  return command;
}

// A preset record in the notation, as a printer may lay it out: number, name in quotes padded
// with 00 to 20 bytes, paper feed path code, 5 unused bytes, state.
std::string RecordNotation(int number, const std::string& name, int path, int state) {
  char text[16];
  std::snprintf(text, sizeof text, "%02X \"", number);
  std::string notation = text;
  // A quote inside the name is doubled, since a single one would end the quoted run: A"B is
  // written as "A""B" and read back as 41 22 42.
  for (char c : name) notation += (c == '"') ? std::string("\"\"") : std::string(1, c);
  notation += "\"";
  // The padding keeps the later fields at fixed offsets: the 7 bytes of Invoice get 13 times 00. A
  // name over 20 bytes would push them back.
  for (size_t i = name.size(); i < 20; ++i) notation += " 00";
  // With the number at offset 0 and the name at 1 to 20, the path lands at 21 and 22, high byte
  // first, the unused bytes at 23 to 27 and the state at 28.
  std::snprintf(text, sizeof text, " %04X", path);
  notation += text;
  notation += " 0000000000";
  std::snprintf(text, sizeof text, " %02X", state);
  return notation + text;
}

// SetReply needs both the CM: in front and the semicolon with form feed behind to find the
// payload.
std::string Reply(const std::string& payload) { return "OK\r\nCM:" + payload + ";\x0C"; }

}  // namespace

TEST(SlipMemory, Commands) {
  struct Case {
    int number;
    const char* request;
    const char* select;
  } cases[] = {
      {3, "43 4D 02 00 01 03", "43 4E 02 00 00 03 53 56 00 00"},
      {0, "43 4D 02 00 01 00", "43 4E 02 00 00 00 53 56 00 00"},
      {255, "43 4D 02 00 01 FF", "43 4E 02 00 00 FF 53 56 00 00"},
      // Only the low 8 bits of the number are sent.
      {256, "43 4D 02 00 01 00", "43 4E 02 00 00 00 53 56 00 00"},
      {0x1234, "43 4D 02 00 01 34", "43 4E 02 00 00 34 53 56 00 00"},
  };
  for (const auto& c : cases) {
    const SlipMemory slip(c.number);
    // Until a reply arrives the record is a single byte, the preset number, and the commands take
    // their number from it. So 256 goes out as 00 and 0x1234 as 34.
    EXPECT_EQ(1, slip.GetRecord().GetLength()) << c.number;
    EXPECT_EQ(c.request, Hex(slip.RequestCommand())) << c.number;
    EXPECT_EQ(c.select, Hex(slip.SelectCommand())) << c.number;
  }
}

// In the request frame 00 07 counts the 6 command bytes and the 00 before them. In the select
// frame the 10 command bytes sit between a 13-byte opening and a 4-byte closing sequence.
TEST(SlipMemory, FramesForPresetThreeOnEachChannelType) {
  const SlipMemory slip(3);
  struct Case {
    const char* what;
    BinaryData frame;
    const char* bytes;
  } cases[] = {
      {"request on ChannelCommand", Wrapped(slip.RequestCommand(), ChannelCommand), "03 00 07 00 43 4D 02 00 01 03"},
      {"request on ChannelCommandRaw", Wrapped(slip.RequestCommand(), ChannelCommandRaw), "43 4D 02 00 01 03"},
      {"select on ChannelData", Wrapped(slip.SelectCommand(), ChannelData),
       "1B 28 52 08 00 00 52 45 4D 4F 54 45 31 43 4E 02 00 00 03 53 56 00 00 1B 00 00 00"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.bytes, Hex(c.frame)) << c.what;
}

TEST(SlipMemory, Envelopes) {
  BinaryData empty;
  WrapCommandFrame(empty);
  EXPECT_EQ("03 00 01 00", Hex(empty));

  // The length field is high byte first and counts the 00 after it: 300 + 1 = 0x012D.
  BinaryData longCommand(BinaryData::BYTE{0x41}, 300);
  WrapCommandFrame(longCommand);
  EXPECT_EQ(304, longCommand.GetLength());
  EXPECT_EQ("03 01 2D 00 41", Hex(longCommand.Mid(0, 5)));

  BinaryData nothing;
  WrapRemoteMode(nothing);
  EXPECT_EQ("1B 28 52 08 00 00 52 45 4D 4F 54 45 31 1B 00 00 00", Hex(nothing));
}

// Both functions cut the reply in place, but only when something is left after the header. The
// line header runs through the first CR LF, the frame header is 4 bytes; a reply that is all
// header stays whole.
TEST(SlipMemory, StripHeaders) {
  struct Case {
    const char* what;
    std::string reply;
    bool frame;
    const char* bytes;
  } cases[] = {
      {"line header", "OK\r\nCM:", false, "43 4D 3A"},
      {"CR LF at the start", "\r\nCM", false, "43 4D"},
      {"first CR LF only", "A\r\nB\r\n", false, "42 0D 0A"},
      {"CR LF ends the reply", "OK\r\n", false, "4F 4B 0D 0A"},
      {"no CR LF", "OK\rCM", false, "4F 4B 0D 43 4D"},
      {"empty reply, line", "", false, ""},
      {"frame of 5 bytes", std::string("\x03\x00\x02\x00Z", 5), true, "5A"},
      {"frame of 4 bytes stays whole", std::string("\x03\x00\x01\x00", 4), true, "03 00 01 00"},
      {"short frame stays whole", "ab", true, "61 62"},
      {"empty reply, frame", "", true, ""},
  };
  for (const auto& c : cases) {
    BinaryData reply = Raw(c.reply);
    if (c.frame) {
      StripFrameHeader(reply);
    } else {
      StripLineHeader(reply);
    }
    EXPECT_EQ(c.bytes, Hex(reply)) << c.what;
  }
}

// The text between CM: and the terminator is read as hex pairs and quoted runs. A reply with no
// payload to be found makes the record one 00 byte, while an empty payload makes it empty, so the
// two differ in length.
TEST(SlipMemory, SetReply) {
  struct Case {
    const char* what;
    std::string reply;
    const char* record;
  } cases[] = {
      {"payload", "xCM:0A;\x0C", "0A"},
      {"no form feed after the semicolon", "xCM:0A;", "00"},
      {"no CM:", "OK\r\n0A;\x0C", "00"},
      {"empty reply", "", "00"},
      {"empty payload", "CM:;\x0C", ""},
      {"first CM: is used",
       "CM:01;\x0C"
       "CM:02;\x0C",
       "01"},
      {"terminator only looked for after CM:",
       ";\x0C"
       "CM:05;\x0C",
       "05"},
      {"00 ends the payload text",
       std::string("CM:05\0"
                   "06;\x0C",
                   10),
       "05"},
      {"quoted run in the payload", "CM:01\"AB\"\"\"0002;\x0C", "01 41 42 22 00 02"},
      // When "CM:" ends the reply the whole reply is searched for the terminator.
      {"CM: ends the reply",
       "07;\x0C"
       "CM:",
       "07"},
      {"CM: ends the reply, no terminator", "07CM:", "00"},
  };
  for (const auto& c : cases) {
    // Starting from preset 9, an untouched record would read 09, so an expected 00 shows that
    // SetReply overwrote it.
    SlipMemory slip(9);
    slip.SetReply(Raw(c.reply));
    EXPECT_EQ(c.record, Hex(slip.GetRecord())) << c.what;
  }
}

TEST(SlipMemory, SetReplyReplacesAnEarlierRecord) {
  SlipMemory slip(1);
  slip.SetReply(Raw(Reply(RecordNotation(1, "Invoice", 2, 1))));
  EXPECT_EQ(29, slip.GetRecord().GetLength());
  slip.SetReply(Raw(Reply("")));
  EXPECT_EQ(0, slip.GetRecord().GetLength());
  EXPECT_EQ(-1, slip.GetByte(0));
  // A command from an emptied record addresses preset 0 instead of reading past it.
  EXPECT_EQ("43 4D 02 00 01 00", Hex(slip.RequestCommand()));
  slip.SetReply(Raw("no reply"));
  EXPECT_EQ("00", Hex(slip.GetRecord()));
}

// A field is read only when the record reaches its last byte: the name needs 21 bytes, the path
// 23, the state 29. Path bytes 01 02 give 1 * 256 + 2 = 258. State 0 hides a name that is present;
// a missing state byte does not.
TEST(SlipMemory, FieldsOfARecord) {
  const std::string twentyBytes = "ABCDEFGHIJKLMNOPQRST";
  // The space after 5B also ends the hex escape, which would otherwise take in the A and the 4.
  // GetName turns these Shift-JIS bytes into UTF-8.
  const std::string shiftJis = "\x93\x60\x95\x5B A4";  // 伝票 A4
  const std::string shiftJisRead = u8"伝票 A4";
  // A table of cases reads best in this order; its padding costs nothing.
  // NOLINTNEXTLINE(clang-analyzer-optin.performance.Padding)
  struct Case {
    const char* what;
    std::string notation;
    int length;
    std::string name;
    int number, path, state;
  } cases[] = {
      {"full record", RecordNotation(3, shiftJis, 0x0102, 1), 29, shiftJisRead, 3, 258, 1},
      {"name of 20 bytes", RecordNotation(4, twentyBytes, 0xFFFF, 2), 29, twentyBytes, 4, 65535, 2},
      {"name with a quote", RecordNotation(5, "A\"B", 7, 9), 29, "A\"B", 5, 7, 9},
      {"state 0: not defined", RecordNotation(6, "Old", 3, 0), 29, "", 6, 3, 0},
      {"21 bytes have a name", "01 \"" + twentyBytes + "\"", 21, twentyBytes, 1, -1, -1},
      {"20 bytes have none", "01 \"ABCDEFGHIJKLMNOPQRS\"", 20, "", 1, -1, -1},
      {"22 bytes: no word", "01 \"" + twentyBytes + "\" 01", 22, twentyBytes, 1, -1, -1},
      {"23 bytes: a word", "01 \"" + twentyBytes + "\" 0102", 23, twentyBytes, 1, 258, -1},
      {"28 bytes: no state byte", "01 \"" + twentyBytes + "\" 0102 0000000000", 28, twentyBytes, 1, 258, -1},
      {"name ends at 00", "02 \"AB\" 00 \"CD\" 000000000000000000000000000000 0003 0000000000 01", 29, "AB", 2, 3, 1},
      {"empty record", "", 0, "", -1, -1, -1},
  };
  for (const auto& c : cases) {
    SlipMemory slip(0);
    slip.SetReply(Raw(Reply(c.notation)));
    EXPECT_EQ(c.length, slip.GetRecord().GetLength()) << c.what;
    EXPECT_EQ(c.name, slip.GetName()) << c.what;
    EXPECT_EQ(c.number, slip.GetByte(0)) << c.what;
    EXPECT_EQ(c.path, slip.GetWord(21)) << c.what;
    EXPECT_EQ(c.state, slip.GetByte(28)) << c.what;
  }
}

TEST(SlipMemory, ReadersOutsideTheRecord) {
  SlipMemory slip(3);
  EXPECT_EQ(3, slip.GetByte(0));
  EXPECT_EQ(-1, slip.GetByte(1));
  EXPECT_EQ(-1, slip.GetWord(0));
  EXPECT_EQ(-1, slip.GetByte(-1));
  EXPECT_EQ(-1, slip.GetWord(-1));
  EXPECT_EQ(-1, slip.GetByte(0x7FFFFFFF));
  // At the largest int, adding to the offset before comparing it with the length would overflow,
  // so the bound has to be checked without that.
  EXPECT_EQ(-1, slip.GetWord(0x7FFFFFFF));
  EXPECT_EQ("", slip.GetName());
}
