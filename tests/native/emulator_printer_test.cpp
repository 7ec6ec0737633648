// The emulated printer: how it reads the commands of each channel type and what it answers.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include <unistd.h>

#include "emulator/Printer.h"
#include "printer/SlipMemory.h"

namespace {

using namespace std::string_literals;

// Feeds bytes straight into the emulator's RequestParser and Printer, without sockets, and checks
// the commands found, the replies and the preset states. Bytes enter through a Session made for
// one channel type; OnData hands back replies, an answer and notes, while a select changes the
// Printer itself and, if it has a path, its state file. Requests are built and replies read with
// the program's own SlipMemory and frame functions, so both sides are held against each other.
// Tests with exact bytes pin the layouts down, so that an error shared by both sides would still
// show.
constexpr std::uint32_t kRaw = 0x10010003;
// A command on this channel sits in a frame: 03, a two-byte length with the high byte first, then
// 00. The length counts that 00 too, so a CM request of 6 bytes has the length 00 07.
constexpr std::uint32_t kFramed = 0x10000003;
constexpr std::uint32_t kData = 1;

// The length is given because the literals hold 00 bytes, where a plain conversion from const
// char* would stop.
std::string B(const char* bytes, std::size_t n) { return std::string(bytes, n); }
std::string Bytes(const BinaryData& d) {
  return std::string(reinterpret_cast<const char*>(d.GetData()), static_cast<std::size_t>(d.GetLength()));
}

// 13 bytes: 1B and "(R", the length 08 00 with the low byte first, then the 8 bytes it counts, a
// 00 and "REMOTE1".
const std::string kEnter = B("\x1B\x28\x52\x08\x00\x00REMOTE1", 13);
const std::string kLeave = B("\x1B\x00\x00\x00", 4);

std::string Describe(const std::vector<RequestParser::Command>& commands) {
  std::string text;
  for (const auto& c : commands) {
    text += c.name + "(" + std::to_string(c.params.size()) + (c.remote ? "r" : "") + ")";
  }
  return text;
}

TEST(EmulatorRequestParser, CommandsOfEachChannelType) {
  struct Case {
    const char* what;
    std::uint32_t type;
    std::vector<std::string> feeds;
    std::string commands;
    std::size_t skipped;
  } cases[] = {
      {"bare request", kRaw, {B("CM\x02\x00\x01\x03", 6)}, "CM(2)", 0},
      {"two requests in one send",
       kRaw,
       {B("CM\x02\x00\x01\x03"
          "CM\x02\x00\x01\x04",
          12)},
       "CM(2)CM(2)",
       0},
      {"a request cut across sends", kRaw, {"C", B("M\x02", 2), B("\x00\x01", 2), "\x03"}, "CM(2)", 0},
      {"garbage before a request", kRaw, {B("\x00zCM\x00\x00", 6)}, "CM(0)", 2},
      {"framed request",
       kFramed,
       {B("\x03\x00\x07\x00"
          "CM\x02\x00\x01\x03",
          10)},
       "CM(2)",
       0},
      {"frame cut across sends",
       kFramed,
       {B("\x03\x00", 2),
        B("\x07\x00"
          "CM\x02",
          5),
        B("\x00\x01\x03", 3)},
       "CM(2)",
       0},
      {"a frame holding two commands",
       kFramed,
       {B("\x03\x00\x09\x00"
          "SV\x00\x00"
          "SV\x00\x00",
          12)},
       "SV(0)SV(0)",
       0},
      // The last byte, 03, may start a frame: it waits for more.
      {"a bare request on a framed channel", kFramed, {B("CM\x02\x00\x01\x03", 6)}, "", 5},
      {"select in remote mode",
       kData,
       {kEnter +
        B("CN\x02\x00\x00\x03"
          "SV\x00\x00",
          10) +
        kLeave},
       "CN(2r)SV(0r)",
       0},
      {"select outside remote mode", kData, {B("CN\x02\x00\x00\x03", 6)}, "", 6},
      {"envelope cut across sends",
       kData,
       {kEnter.substr(0, 5), kEnter.substr(5) + "SV", B("\x00\x00", 2)},
       "SV(0r)",
       0},
      {"after leaving remote mode", kData, {kEnter + kLeave + B("SV\x00\x00", 4)}, "", 4},
  };
  for (const auto& c : cases) {
    // One parser takes all pieces of a case, since it must keep an unfinished command from one
    // Feed to the next.
    RequestParser parser(c.type);
    std::vector<RequestParser::Command> all;
    for (const auto& feed : c.feeds) {
      auto got = parser.Feed(feed);
      all.insert(all.end(), got.begin(), got.end());
    }
    EXPECT_EQ(c.commands, Describe(all)) << c.what;
    // Bytes of the envelope do not count as skipped: in the last case the 17 that enter and leave
    // remote mode are left out, and the 4 of the late SV are counted.
    EXPECT_EQ(c.skipped, parser.Skipped()) << c.what;
  }
}

// The presets cover what the tests need: a name with a backslash as trail byte, one with quotes
// and "; ", one that fills all 20 bytes, and a preset of state 0 that cannot be selected. Preset 3
// starts as the current one, and 9 is left undefined.
PrinterConfig TestConfig() {
  PrinterConfig config;
  std::string error;
  bool ok = PrinterConfig::Parse(
      "printer \"P\"\n"
      "channel 0x10010003 1\nchannel 0x10000003 1\nchannel 1 1\n"
      "preset 0 name=\"\x83\x5C\x83\x74\x83\x67\" path=0x0101\n"
      "preset 3 name=\"Say \"\"hi\"\"; \" path=0x0203\n"
      "preset 4 name=\"12345678901234567890\" path=0xFFFF state=7\n"
      "preset 6 state=0\n"
      "current 3\n",
      "test", config, error);
  EXPECT_TRUE(ok) << error;
  return config;
}

// The record that the program reads from a reply, with the program's own parser.
std::string ProgramReads(const std::string& reply, std::uint32_t type) {
  BinaryData data(reply.data(), static_cast<int>(reply.size()));
  if (type == kFramed)
    StripFrameHeader(data);
  else
    StripLineHeader(data);
  // The 0 need not match the preset asked for: replies for several numbers are read through it,
  // and each must give back its own record, whose first byte is the number.
  SlipMemory preset(0);
  preset.SetReply(data);
  return Bytes(preset.GetRecord());
}

std::string RequestFrame(std::uint32_t type, int number) {
  BinaryData command = SlipMemory(number).RequestCommand();
  if (type == kFramed) WrapCommandFrame(command);
  return Bytes(command);
}

TEST(EmulatorPrinter, RecordLayout) {
  Printer printer(TestConfig(), "");
  // 29 bytes: the number, 20 bytes of name filled up with 00, the path with its high byte first,
  // five 00, and the state in byte 28, which later tests read by that index.
  EXPECT_EQ(B("\x03Say \"hi\"; \0\0\0\0\0\0\0\0\0\0\x02\x03\0\0\0\0\0\x01", 29), printer.Record(3));
  EXPECT_EQ(B("\x04"
              "12345678901234567890\xFF\xFF\0\0\0\0\0\x07",
              29),
            printer.Record(4));
  EXPECT_EQ(std::string(1, '\x09') + std::string(28, '\0'), printer.Record(9)) << "a preset not defined";
}

TEST(EmulatorPrinter, RepliesCarryTheRecordToTheProgramOnBothCommandChannels) {
  Printer printer(TestConfig(), "");
  for (std::uint32_t type : {kRaw, kFramed}) {
    Printer::Session session(type);
    for (int number : {0, 3, 4, 6, 9}) {
      auto outcome = printer.OnData(session, RequestFrame(type, number));
      ASSERT_EQ(1u, outcome.replies.size());
      EXPECT_EQ(printer.Record(number), ProgramReads(outcome.replies[0], type)) << type << " preset " << number;
    }
  }
}

TEST(EmulatorPrinter, ExactReplyFrames) {
  std::string record =
      B("\x03"
        "AB\0",
        4);
  EXPECT_EQ("03 \"AB\" 00", Printer::Notation(record));
  // Printable runs are quoted, with a quote inside them doubled, and other bytes become two hex
  // digits. Here 0C splits the text into two runs, and the ';' of the data stays inside quotes,
  // apart from the one that ends a reply.
  EXPECT_EQ("\"a\"\"b\" 0C \"; \"", Printer::Notation(B("a\"b\x0C; ", 6)));
  EXPECT_EQ("OK\r\nCM:03 \"AB\" 00;\x0C"s, Printer::Reply(kRaw, record));
  // Length 00 10: the 00 after it and the 15 bytes from "CM:" to 0C.
  EXPECT_EQ(
      "\x03\x00\x10\x00"
      "CM:03 \"AB\" 00;\x0C"s,
      Printer::Reply(kFramed, record));
  EXPECT_EQ("", Printer::Reply(kData, record)) << "no replies on the data channel";
}

TEST(EmulatorPrinter, SelectInTheRemoteModeEnvelope) {
  Printer printer(TestConfig(), "");
  Printer::Session data(kData);
  BinaryData select = SlipMemory(0).SelectCommand();
  WrapRemoteMode(select);
  // Sent in two pieces: the select is carried out once the "SV" arrives.
  std::string bytes = Bytes(select);
  // 19 bytes are the 13 that enter remote mode and the 6 of the CN command, so the chosen preset
  // must be remembered until the rest comes.
  EXPECT_TRUE(printer.OnData(data, bytes.substr(0, 19)).replies.empty());
  EXPECT_EQ(3, printer.Current());
  printer.OnData(data, bytes.substr(19));
  EXPECT_EQ(0, printer.Current());
  EXPECT_EQ('\x02', printer.Record(3)[28]) << "the preset that was current becomes available";
  EXPECT_EQ('\x07', printer.Record(4)[28]) << "other states stay";

  struct Case {
    const char* what;
    std::string bytes;
  } ignored[] = {
      {"a preset not defined", kEnter +
                                   B("CN\x02\x00\x00\x09"
                                     "SV\x00\x00",
                                     10) +
                                   kLeave},
      {"a preset of state 0", kEnter +
                                  B("CN\x02\x00\x00\x06"
                                    "SV\x00\x00",
                                    10) +
                                  kLeave},
      {"SV without CN", kEnter + B("SV\x00\x00", 4) + kLeave},
      {"outside the envelope", B("CN\x02\x00\x00\x03"
                                 "SV\x00\x00",
                                 10)},
  };
  for (const auto& c : ignored) {
    // A session of its own keeps remote mode, or a CN without its SV, from reaching the next case.
    Printer::Session session(kData);
    auto outcome = printer.OnData(session, c.bytes);
    EXPECT_EQ(0, printer.Current()) << c.what;
    EXPECT_FALSE(outcome.notes.empty()) << c.what;
  }
  Printer::Session raw(kRaw);
  printer.OnData(raw, Bytes(SlipMemory(4).SelectCommand()));
  EXPECT_EQ(0, printer.Current()) << "no select on a command channel";
}

// The printer's model of a select: n becomes the one current preset, 0 leaves none current (the
// plain state), and a second select of the same changes nothing.
TEST(EmulatorPrinter, SelectMakesOneCurrentAndZeroNone) {
  PrinterConfig config;
  std::string error;
  ASSERT_TRUE(
      PrinterConfig::Parse("printer \"P\"\nchannel 1 1\npreset 1 name=\"A\"\npreset 2 name=\"B\" state=1\n"
                           "preset 3 name=\"C\" state=1\npreset 4 name=\"D\" state=3\n",
                           "test", config, error))
      << error;
  Printer printer(config, "");
  auto select = [&printer](int number) {
    BinaryData frame = SlipMemory(number).SelectCommand();
    WrapRemoteMode(frame);
    Printer::Session data(kData);
    return printer.OnData(data, Bytes(frame)).notes;
  };
  auto states = [&printer] {
    std::string out;
    for (int number = 1; number <= 4; ++number) out += std::to_string(printer.Record(number)[28]);
    return out;
  };
  EXPECT_EQ("2113", states()) << "two current as configured";
  struct Step {
    const char* states;  // after the select
    int select;
    int current;
  } steps[] = {{"1223", 1, 1}, {"1223", 1, 1}, {"2223", 0, 0}, {"2223", 0, 0}, {"2213", 3, 3}};
  // The first select of 1 takes 2113 to 1223: preset 1 gets state 1, and presets 2 and 3, both at
  // 1 before, go to 2. Preset 4 keeps its 3 throughout.
  for (const Step& step : steps) {
    EXPECT_TRUE(select(step.select).empty()) << "select " << step.select << " is carried out";
    EXPECT_EQ(step.states, states()) << "after select " << step.select;
    EXPECT_EQ(step.current, printer.Current());
  }
}

TEST(EmulatorPrinter, FaultsByRequestNumber) {
  PrinterConfig config = TestConfig();
  std::string error;
  // Each word names a request number counted from 1, so a run of equal requests meets the faults
  // one by one; request 5 has none. They are set before the Printer is built from this
  // configuration.
  for (const char* f : {"send-fail-at=1", "drop-at=2", "no-cm-at=3", "empty-at=4", "silent-from=6"})
    ASSERT_TRUE(config.faults.Set(f, error));
  Printer printer(config, "");
  Printer::Session s(kRaw);
  std::string request = RequestFrame(kRaw, 3);
  using Answer = Printer::Outcome::Answer;
  auto r1 = printer.OnData(s, request);
  EXPECT_EQ(Answer::Refuse, r1.answer);
  EXPECT_TRUE(r1.replies.empty());
  // OnData only reports the drop; the same session goes on here, and closing a connection is left
  // to the caller.
  EXPECT_EQ(Answer::Drop, printer.OnData(s, request).answer);
  auto r3 = printer.OnData(s, request);
  ASSERT_EQ(1u, r3.replies.size());
  EXPECT_EQ(std::string::npos, r3.replies[0].find("CM:"));
  // A reply without "CM:" gives the program a record of one 00 byte, not an empty one.
  EXPECT_EQ(B("\0", 1), ProgramReads(r3.replies[0], kRaw));
  // One reply of no bytes, which is different from no reply at all, as in the silent case below.
  EXPECT_EQ(std::vector<std::string>{""}, printer.OnData(s, request).replies);
  EXPECT_EQ(1u, printer.OnData(s, request).replies.size()) << "request 5 is answered";
  EXPECT_TRUE(printer.OnData(s, request).replies.empty()) << "silent from request 6";
  EXPECT_TRUE(printer.OnData(s, request).replies.empty());
}

TEST(EmulatorPrinter, ChannelListAndOpens) {
  PrinterConfig config = TestConfig();
  std::string error;
  ASSERT_TRUE(config.faults.Set("refuse-open=0x10000003", error));
  Printer printer(config, "");
  // Each record is 8 bytes: the type in four and the status in two, low byte first, then two 00.
  // The channel whose opens are refused is still listed.
  EXPECT_EQ(B("\x03\x00\x01\x10\x01\x00\0\0"
              "\x03\x00\x00\x10\x01\x00\0\0"
              "\x01\x00\x00\x00\x01\x00\0\0",
              24),
            printer.ChannelRecords());
  EXPECT_TRUE(printer.Opens(kRaw));
  EXPECT_FALSE(printer.Opens(kFramed)) << "refused";
  EXPECT_FALSE(printer.Opens(2)) << "not listed";
}

class EmulatorStateFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/emulator-state-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    folder_ = pattern;
    path_ = folder_ + "/printer0.state";
  }
  void TearDown() override {
    std::remove(path_.c_str());
    // rmdir removes only an empty folder, so the state file has to go first.
    rmdir(folder_.c_str());
  }
  std::string folder_, path_;
};

// A preset selected, or the plain state (a select of 0), stays across restarts; the configured
// current preset (3) is no longer current either way.
TEST_F(EmulatorStateFile, KeepsTheCurrentPresetAcrossRestarts) {
  for (int number : {4, 0}) {
    SCOPED_TRACE(number);
    {
      Printer printer(TestConfig(), path_);
      std::string error;
      // A missing file counts as success, while a file that exists but is empty is refused in the
      // next test.
      ASSERT_TRUE(printer.LoadState(error)) << "no state file yet: " << error;
      Printer::Session data(kData);
      BinaryData select = SlipMemory(number).SelectCommand();
      WrapRemoteMode(select);
      printer.OnData(data, Bytes(select));
    }
    std::ifstream written(path_);
    std::string line;
    std::getline(written, line);
    EXPECT_EQ("current " + std::to_string(number), line);

    Printer restarted(TestConfig(), path_);
    std::string error;
    ASSERT_TRUE(restarted.LoadState(error)) << error;
    EXPECT_EQ(number, restarted.Current());
    // The configuration still says "current 3", so the loaded state must win over it.
    EXPECT_EQ('\x02', restarted.Record(3)[28]);
    std::remove(path_.c_str());
  }
}

TEST_F(EmulatorStateFile, ABadStateFileIsAnError) {
  for (const char* content : {"current 9\n", "garbage\n", ""}) {
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before LoadState reads it.
    std::ofstream(path_, std::ios::trunc) << content;
    Printer printer(TestConfig(), path_);
    std::string error;
    EXPECT_FALSE(printer.LoadState(error)) << content;
    EXPECT_EQ(0u, error.find(path_ + ":1: ")) << error;
  }
}

}  // namespace
