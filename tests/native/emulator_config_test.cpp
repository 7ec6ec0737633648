// The emulator's printer files, fault notation and command line: what is read and what is refused.
#include <gtest/gtest.h>

#include "emulator/EmulatorOptions.h"
#include "emulator/PrinterConfig.h"

namespace {

// Checks how text becomes settings in three parsers: a printer file fills a PrinterConfig, a fault
// word changes a Faults, and an argument list fills an EmulatorOptions. Each returns whether it
// succeeded and writes a message into the caller's error string; the tests compare the values on
// success, and the start of the message or just the refusal on failure. Fault words are common to
// all three, after "fault" in a printer file and after --fault on the command line. No emulator is
// started: Parse gets the text itself.
TEST(EmulatorPrinterFile, ReadsEveryStatement) {
  // "\x83\x5C" is a double-byte character whose trail byte is a backslash.
  const std::string text =
      "# a comment line\n"
      "printer \"Printer \"\"One\"\"\"\r\n"
      "channel 0x10010003 1\n"
      "  channel 1 0xFFFF\n"
      "\n"
      "preset 0 name=\"A b\" path=0x0102 state=3\n"
      "preset 7 name=\"\x83\x5C\x83\x74\"\n"
      "preset 9 state=1\n"
      "current 7\n"
      "fault delay-ms=25\n"
      "fault refuse-open=1\n";
  PrinterConfig config;
  std::string error;
  ASSERT_TRUE(PrinterConfig::Parse(text, "p.txt", config, error)) << error;
  // Inside quotes a doubled quote stands for one, so the three quotes that end the line are one
  // quote of the name and then the closing one. This line ends in CR LF, and the name must come
  // out without the CR.
  EXPECT_EQ("Printer \"One\"", config.name);
  ASSERT_EQ(2u, config.channels.size());
  EXPECT_EQ(0x10010003u, config.channels[0].type);
  EXPECT_EQ(0xFFFF, config.channels[1].status);
  ASSERT_EQ(3u, config.presets.size());
  EXPECT_EQ("A b", config.presets[0].name);
  EXPECT_EQ(0x0102, config.presets[0].path);
  EXPECT_EQ(3, config.presets[0].state);
  EXPECT_EQ("\x83\x5C\x83\x74", config.presets[1].name);
  // Preset 7 gives no state of its own, so this 1 comes from the later statement "current 7".
  EXPECT_EQ(1, config.presets[1].state) << "current";
  EXPECT_EQ(2, config.presets[2].state) << "was 1, but another preset is current";
  EXPECT_EQ(25, config.faults.delayMs);
  // Type 1 is also the second channel listed above: a file may list a channel and still refuse to
  // open it.
  EXPECT_EQ(std::vector<std::uint32_t>{1}, config.faults.refusedOpens);
}

TEST(EmulatorPrinterFile, ErrorsNameTheFileTheLineAndTheFault) {
  struct Case {
    std::string text;
    // What the message must start with; empty means that the text must be accepted, as with the
    // name of exactly 20 bytes.
    std::string error;
  } cases[] = {
      {"channel 1 1\n", "p.txt: no printer name"},
      {"printer \"P\"\nprinter \"Q\"\n", "p.txt:2: a second printer name (the first is on line 1)"},
      {"printer \"P\n", "p.txt:1: a quoted text is not closed"},
      {"printer \"P\"\nchannel 1\n", "p.txt:2: write a channel as"},
      {"printer \"P\"\nchannel 0x1G 1\n", "p.txt:2: channel type '0x1G' is not a number"},
      {"printer \"P\"\nchannel 1 65536\n", "p.txt:2: channel status '65536' is not a number from 0 to 65535"},
      {"printer \"P\"\npreset 256\n", "p.txt:2: preset number '256'"},
      {"printer \"P\"\npreset 1\npreset 1\n", "p.txt:3: preset 1 is defined twice"},
      {"printer \"P\"\npreset 1 name=\"123456789012345678901\"\n", "p.txt:2: preset name is 21 bytes; at most 20"},
      {"printer \"P\"\npreset 1 name=\"12345678901234567890\"\n", ""},
      {"printer \"P\"\npreset 1 name=\"abc\x83\"\n", "p.txt:2: preset name ends in half a double-byte character"},
      {"printer \"P\"\npreset 1 colour=red\n", "p.txt:2: unknown preset attribute 'colour'"},
      {"printer \"P\"\npreset 1 state\n", "p.txt:2: preset attribute 'state' has no value"},
      {"printer \"P\"\npreset 1\ncurrent 2\n", "p.txt:3: current preset 2 is not defined"},
      {"printer \"P\"\nfault drop-at=0\n", "p.txt:2: fault 'drop-at' needs a number from 1"},
      {"printer \"P\"\nfault explode\n", "p.txt:2: unknown fault 'explode'"},
      {"printer \"P\"\nfault silent=3\n", "p.txt:2: fault 'silent' takes no value"},
      {"printer \"P\"\nfault\n", "p.txt:2: write one fault a line"},
      {"printer \"P\"\nflavour x\n", "p.txt:2: unknown statement 'flavour'"},
      {"\xEF\xBB\xBFprinter \"P\"\n", "p.txt:1: the file starts with a UTF-8 byte order mark"},
  };
  for (const auto& c : cases) {
    PrinterConfig config;
    std::string error;
    bool ok = PrinterConfig::Parse(c.text, "p.txt", config, error);
    if (c.error.empty()) {
      EXPECT_TRUE(ok) << c.text << " -> " << error;
    } else {
      EXPECT_FALSE(ok) << c.text;
      // Position 0 makes this a check of the start: a message may say more after the expected text
      // but must not lose the file name or the line. A missing printer name belongs to no line, so
      // that message has the file name alone.
      EXPECT_EQ(0u, error.find(c.error)) << c.text << " -> " << error;
    }
  }
}

TEST(EmulatorFaults, Notation) {
  // One object takes the whole list, so each word must leave the earlier settings in place:
  // silentFrom is still 4 after seven more words.
  Faults f;
  std::string error;
  for (const char* faultText :
       {"delay-ms=0", "delay-ms=600000", "silent-from=4", "drop-at=2", "no-cm-at=3", "empty-at=0x5", "send-fail-at=6",
        "refuse-open=0x10000003", "list-fails", "list-delay-ms=3000"})
    EXPECT_TRUE(f.Set(faultText, error)) << faultText << ": " << error;
  EXPECT_EQ(4, f.silentFrom);
  EXPECT_EQ(5, f.emptyAt);
  EXPECT_TRUE(f.listFails);
  EXPECT_EQ(3000, f.listDelayMs);
  EXPECT_TRUE(f.Set("silent", error));
  // The bare word means silence from the first request and replaces the 4 set above.
  EXPECT_EQ(1, f.silentFrom);
  // One past the limit of 600000, a value that is empty, missing or negative, a value for a word
  // that takes none, and no word at all.
  for (const char* faultText :
       {"delay-ms=600001", "delay-ms=", "delay-ms", "drop-at=-1", "refuse-open", "list-fails=1", ""})
    EXPECT_FALSE(f.Set(faultText, error)) << faultText;
}

TEST(EmulatorOptions, CommandLine) {
  EmulatorOptions o;
  std::string error;
  ASSERT_TRUE(EmulatorOptions::Parse(
      {"--port", "0x10", "--port-file", "pf", "--ini", "z.ini", "--log-dir", "logs", "--state-dir", "st", "--fault",
       "silent", "--lifetime", "30", "--watch-stdin", "a.txt", "b.txt"},
      o, error))
      << error;
  EXPECT_EQ(16, o.port);
  EXPECT_EQ("pf", o.portFile);
  EXPECT_EQ("z.ini", o.iniFile);
  EXPECT_EQ("logs", o.logDir);
  EXPECT_EQ("st", o.stateDir);
  EXPECT_EQ(std::vector<std::string>{"silent"}, o.faults);
  EXPECT_EQ(30, o.lifetimeSeconds);
  EXPECT_TRUE(o.watchStdin);
  EXPECT_EQ((std::vector<std::string>{"a.txt", "b.txt"}), o.printerFiles);

  ASSERT_TRUE(EmulatorOptions::Parse({"--help"}, o, error));
  EXPECT_TRUE(o.help);

  struct Case {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{}, "no printer file given"},
      {{"--port", "65536", "a"}, "option --port needs a number from 0 to 65535, not '65536'"},
      {{"a", "--port"}, "option --port needs a value"},
      {{"--fault", "boom", "a"}, "option --fault: unknown fault 'boom'"},
      {{"--colour", "a"}, "unknown option --colour"},
  };
  for (const auto& c : cases) {
    // The same o was filled with two printer files further up, so the empty argument list is
    // refused only if Parse does not count what an earlier call left.
    EXPECT_FALSE(EmulatorOptions::Parse(c.args, o, error));
    EXPECT_EQ(0u, error.find(c.error)) << error;
  }
}

TEST(EmulatorOptions, HelpNamesEveryOption) {
  std::string usage = EmulatorOptions::Usage();
  // The space after "--port" matters: without it the text "--port-file" alone would satisfy the
  // search.
  for (const char* option : {"--port ", "--port-file", "--ini", "--log-dir", "--state-dir", "--fault", "--lifetime",
                             "--watch-stdin", "--help", "delay-ms", "silent-from", "drop-at", "no-cm-at", "empty-at",
                             "send-fail-at", "refuse-open", "list-fails", "SIGTERM"})
    EXPECT_NE(std::string::npos, usage.find(option)) << option;
}

}  // namespace
