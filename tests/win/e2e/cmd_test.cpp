// TrellumCmd end to end: the real console program against the printer emulator, beside the
// real dialog program; and the support trace both of them write.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "CmdProcess.h"
#include "TrellumVersion.h"
#include "EndToEnd.h"
#include "platform/RegKey.h"
#include "platform/TraceLog.h"

namespace {

constexpr DWORD kRunTimeoutMs = 60000;
constexpr const char* kSettingsKey = "Software\\MORAV\\ZQPrinter\\Trellum";

// The mixed printer as the console program lists it: the earlier of two current presets is
// available, the short reply (5) has no row, preset 6 carries its profile label in the text.
const char* const kMixedJson =
    u8"[\r\n"
    u8"  {\"number\": 0, \"name\": \"[通常]\", \"state\": \"available\", \"paperPathCode\": null, \"paperPath\": "
    u8"\"\"},\r\n"
    u8"  {\"number\": 1, \"name\": \"納品書\", \"state\": \"available\", \"paperPathCode\": 1, \"paperPath\": "
    u8"\"前トラクタ\"},\r\n"
    u8"  {\"number\": 2, \"name\": \"請求書\", \"state\": \"current\", \"paperPathCode\": 3, \"paperPath\": "
    u8"\"カット紙\"},\r\n"
    u8"  {\"number\": 3, \"name\": \"\", \"state\": \"undefined\", \"paperPathCode\": null, \"paperPath\": \"\"},\r\n"
    u8"  {\"number\": 4, \"name\": \"宛名ラベル\", \"state\": \"unavailable\", \"paperPathCode\": 4, \"paperPath\": "
    u8"\"ロール紙\"},\r\n"
    u8"  {\"number\": 6, \"name\": \"見積%1書\", \"state\": \"available\", \"paperPathCode\": 2, \"paperPath\": "
    u8"\"後トラクタ\"}\r\n"
    u8"]\r\n";

const char* const kMixedCsv =
    u8"number,state,name,paperPathCode,paperPath\r\n"
    u8"0,available,[通常],,\r\n"
    u8"1,available,納品書,1,前トラクタ\r\n"
    u8"2,current,請求書,3,カット紙\r\n"
    u8"3,undefined,,,\r\n"
    u8"4,unavailable,宛名ラベル,4,ロール紙\r\n"
    u8"6,available,見積%1書,2,後トラクタ\r\n";

const char* const kMixedTable =
    u8"No.  State        Name          Paper feed path\r\n"
    u8"  0  available    0 [通常]\r\n"
    u8"  1  available    1 納品書      前トラクタ\r\n"
    u8"  2  current      2 請求書      カット紙\r\n"
    u8"  3  undefined    3 [未定義]\r\n"
    u8"  4  unavailable  4 宛名ラベル  ロール紙\r\n"
    u8"  6  available    6番 見積%1書  後トラクタ\r\n";

// A trace file of the test's own, removed at the end.
class TraceFile {
 public:
  TraceFile() {
    char folder[MAX_PATH];
    char file[MAX_PATH];
    ::GetTempPathA(MAX_PATH, folder);
    ::GetTempFileNameA(folder, "trc", 0, file);
    path_ = file;
    ::DeleteFileA(path_.c_str());
  }
  ~TraceFile() { ::DeleteFileA(path_.c_str()); }
  const std::string& path() const { return path_; }
  std::string text() const { return ReadWholeFile(path_); }
  bool Holds(const std::string& part) const { return text().find(part) != std::string::npos; }

 private:
  std::string path_;
};

// Sets "TraceFile" in the user settings key for one test and puts back what was there.
class TraceSetting {
 public:
  explicit TraceSetting(const std::string& path) {
    platform::RegKey key;
    if (key.Create(HKEY_CURRENT_USER, kSettingsKey, KEY_ALL_ACCESS) != ERROR_SUCCESS) return;
    char old[512];
    DWORD size = sizeof old;
    had_ = key.QueryValue("TraceFile", old, size) == ERROR_SUCCESS;
    if (had_) old_.assign(old, size);
    key.SetValue("TraceFile", REG_SZ, path.c_str(), static_cast<DWORD>(path.size() + 1));
  }
  ~TraceSetting() {
    platform::RegKey key;
    if (key.Open(HKEY_CURRENT_USER, kSettingsKey, KEY_ALL_ACCESS) != ERROR_SUCCESS) return;
    if (had_) {
      key.SetValue("TraceFile", REG_SZ, old_.data(), static_cast<DWORD>(old_.size()));
    } else {
      ::RegDeleteValueA(key.get(), "TraceFile");
    }
  }

 private:
  bool had_ = false;
  std::string old_;
};

class CmdTest : public EndToEndTest {
 protected:
  // verb, the printer and model of the test, then extra options.
  std::string Args(const std::string& verb, const std::string& extra = {}) const {
    return verb + " /P \"" + printer_ + "\" /M \"" + profile_->model() + "\" /O LPT1: " + extra;
  }
  CmdResult Run(const std::string& verb, const std::string& extra = {}) const {
    return RunCmd(Args(verb, extra), kRunTimeoutMs);
  }
  // One line on standard error that names the printer and holds what.
  void ExpectOneErrorLine(const CmdResult& result, const std::string& what) const {
    EXPECT_NE(result.err.find("\"" + ShiftJisToUtf8(printer_) + "\""), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(what), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("\r\n"), result.err.size() - 2) << result.err;
  }
};

TEST_F(CmdTest, ListsInEachFormat) {
  struct Case {
    const char* options;
    const char* expected;  // UTF-8
  } cases[] = {
      {"/FORMAT json", kMixedJson},
      {"/FORMAT csv", kMixedCsv},
      {"/FORMAT text", kMixedTable},
      {"", kMixedTable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    // A fresh printer each time: the fault hits the fifth request the printer ever gets.
    emulator_.stop();
    ServePrinter(kMixedPrinter, kMixedProfile, kMixedFaults);
    CmdResult result = Run("list", c.options);
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.exitCode, 0u) << result.err;
    EXPECT_EQ(result.err, "");
    // Byte for byte, UTF-8 in every format.
    EXPECT_EQ(result.out, c.expected);
    // Listing sends nothing on the select channel.
    EXPECT_EQ(SelectChannelLog(), "");
  }
}

TEST_F(CmdTest, CurrentShowsTheChosenPresetAlone) {
  ServePrinter(kMixedPrinter, kMixedProfile, kMixedFaults);
  CmdResult json = Run("current", "/FORMAT json");
  EXPECT_EQ(json.exitCode, 0u) << json.err;
  EXPECT_EQ(json.out,
            u8"[\r\n  {\"number\": 2, \"name\": \"請求書\", \"state\": \"current\", \"paperPathCode\": 3, "
            u8"\"paperPath\": \"カット紙\"}\r\n]\r\n");
  CmdResult text = Run("current");
  EXPECT_EQ(text.exitCode, 0u) << text.err;
  EXPECT_EQ(text.out, u8"No.  State    Name      Paper feed path\r\n  2  current  2 請求書  カット紙\r\n");
}

TEST_F(CmdTest, CurrentWithoutACurrentPresetIsRefused) {
  ServePrinter("channel 0x10010003 1\nchannel 1 1\npreset 1 name=\"A\" path=1 state=2\n",
               "SlipMax=1\r\nPrnDll=\"TrellumDemoDriver.dll\"\r\n");
  CmdResult result = Run("current");
  EXPECT_EQ(result.exitCode, 6u);
  EXPECT_EQ(result.out, "");
  ExpectOneErrorLine(result, "no preset is current");
}

TEST_F(CmdTest, SelectWithYesSendsTheDialogsFrameAndTheListFollows) {
  ServePrinter(kMixedPrinter, kMixedProfile, kMixedFaults);
  CmdResult select = Run("select", "/N 6 /YES");
  ASSERT_EQ(select.exitCode, 0u) << select.err;
  EXPECT_NE(select.out.find(u8"Preset 6 見積%1書 is now current"), std::string::npos) << select.out;
  // Exactly the frame that Save in the dialog sends, once.
  EXPECT_EQ(SelectChannelLog(), SelectFrame(6));

  CmdResult current = Run("current", "/FORMAT csv");
  EXPECT_EQ(current.exitCode, 0u) << current.err;
  EXPECT_EQ(current.out, u8"number,state,name,paperPathCode,paperPath\r\n6,current,見積%1書,2,後トラクタ\r\n");

  // The first row, preset 0, is selectable as in the dialog.
  CmdResult zero = Run("select", "/N 0 /YES");
  EXPECT_EQ(zero.exitCode, 0u) << zero.err;
  EXPECT_EQ(SelectChannelLog(), SelectFrame(6) + SelectFrame(0));
}

TEST_F(CmdTest, RefusalsGiveTheirExitCodeAndOneLine) {
  ServePrinter(kMixedPrinter, kMixedProfile, kMixedFaults);
  struct Case {
    std::string arguments;
    DWORD exitCode;
    const char* message;
  } cases[] = {
      // First: the fault hits the printer's fifth request, preset 5's in this first load only.
      {Args("select", "/N 5 /YES"), 6, "preset 5 is not listed"},
      {Args("select", "/N 3 /YES"), 6, "preset 3 is undefined"},
      {Args("select", "/N 4 /YES"), 6, "preset 4 is unavailable"},
      {Args("select", "/N 200 /YES"), 6, "preset 200 is not listed"},
      // Standard input is a pipe here: no question can be asked.
      {Args("select", "/N 1"), 1, "/YES"},
      {"list /P \"" + printer_ + "\" /M \"no such model\"", 2, "has no profile"},
      {"list /P \"no such printer\" /M \"" + profile_->model() + "\"", 3, "cannot be reached"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    CmdResult result = RunCmd(c.arguments, kRunTimeoutMs);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
  EXPECT_EQ(SelectChannelLog(), "");
}

TEST_F(CmdTest, UsageErrorsAndHelp) {
  struct Case {
    const char* arguments;
    DWORD exitCode;
    const char* part;  // in standard error, or for /? in standard output
  } cases[] = {
      {"", 1, "no command given"},
      {"lst /P p /M m", 1, "unknown command"},
      {"list /M m", 1, "/P"},
      {"select /P p /M m /N x", 1, "0 to 255"},
      {"/?", 0, "130"},
      {"/?", 0, "TrellumCmd " TRELLUM_VERSION "\n"},
      {"/version", 0, "TrellumCmd " TRELLUM_VERSION "\n"},
      {"list /P p /VERSION", 0, "TrellumCmd " TRELLUM_VERSION "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    CmdResult result = RunCmd(c.arguments, kRunTimeoutMs);
    EXPECT_EQ(result.exitCode, c.exitCode);
    const std::string& text = c.exitCode == 0 ? result.out : result.err;
    EXPECT_NE(text.find(c.part), std::string::npos) << text;
  }
}

TEST_F(CmdTest, ProfilesWithoutPaperSelectionGiveTwo) {
  const char* printer = "channel 0x10010003 1\nchannel 1 1\npreset 1 name=\"A\" state=1\n";
  struct Case {
    const char* profile;
    const char* message;
  } cases[] = {
      {"SlipMax=0\r\n", "keeps no presets"},
      {"PrnDll=\"x.dll\"\r\n", "keeps no presets"},
      {"SlipMax=1\r\nNoTrellumect=1\r\n", "turns paper selection off"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile);
    ServePrinter(printer, c.profile);
    CmdResult result = Run("list");
    EXPECT_EQ(result.exitCode, 2u);
    ExpectOneErrorLine(result, c.message);
    emulator_.stop();
  }
}

TEST_F(CmdTest, LoadAndSelectFailuresGiveFourAndFive) {
  // The second request's connection drops: the load fails.
  ServePrinter("channel 0x10010003 1\nchannel 1 1\npreset 1 name=\"A\" state=1\npreset 2 name=\"B\" state=2\n",
               "SlipMax=2\r\n", {"--fault", "drop-at=2"});
  CmdResult load = Run("list");
  EXPECT_EQ(load.exitCode, 4u);
  ExpectOneErrorLine(load, "loading the presets failed");
  emulator_.stop();

  // No channel of type 1: the select command cannot be sent.
  ServePrinter("channel 0x10010003 1\npreset 1 name=\"A\" state=1\npreset 2 name=\"B\" state=2\n", "SlipMax=2\r\n");
  CmdResult select = Run("select", "/N 2 /YES");
  EXPECT_EQ(select.exitCode, 5u);
  ExpectOneErrorLine(select, "select command for preset 2 failed");
}

TEST_F(CmdTest, AnOpenDialogForThePrinterGivesSeven) {
  ServePrinter(kMixedPrinter, kMixedProfile, kMixedFaults);
  ASSERT_TRUE(StartProgram());
  HWND dialog = WaitForDialog();
  ASSERT_NE(dialog, nullptr);
  CmdResult result = Run("list");
  EXPECT_EQ(result.exitCode, 7u);
  ExpectOneErrorLine(result, "a selection dialog for this printer is open");
  // The dialog goes on; nothing was sent by the refused command.
  EXPECT_FALSE(program_.HasEnded());
  ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(program_.WaitForExit(kWindowTimeoutMs));
  EXPECT_EQ(SelectChannelLog(), "");
}

TEST_F(CmdTest, TheCommandHoldsThePrinterAgainstADialog) {
  // Slow replies keep the command loading while the dialog is started, however slowly the
  // machine starts a program.
  ServePrinter(kMixedPrinter, kMixedProfile, {"--fault", "delay-ms=" + std::to_string(ScaledTimeoutMs(1000))});
  TraceFile trace;
  CmdProcess command;
  ASSERT_TRUE(command.Start(Args("list", "/TRACE \"" + trace.path() + "\"")));
  // Once its first request is out, the command holds its slot in the table of running copies.
  ASSERT_TRUE(WaitUntil([&] { return trace.Holds("ZQSend(") || command.HasEnded(); }, kRunTimeoutMs));
  ASSERT_FALSE(command.HasEnded());
  ASSERT_TRUE(StartProgram());
  EXPECT_TRUE(program_.EndsUnseen(kWindowTimeoutMs));
  CmdResult result = command.Finish(kRunTimeoutMs);
  EXPECT_EQ(result.exitCode, 0u) << result.err;
}

TEST_F(CmdTest, CtrlCCancelsTheLoadAndClosesTheChannel) {
  ServePrinter(kMixedPrinter, kMixedProfile, {"--fault", "delay-ms=1000"});
  TraceFile trace;
  CmdProcess command;
  ASSERT_TRUE(command.Start(Args("list", "/TRACE \"" + trace.path() + "\""), true));
  ASSERT_TRUE(WaitUntil([&] { return trace.Holds("ZQSend(") || command.HasEnded(); }, kRunTimeoutMs));
  ASSERT_FALSE(command.HasEnded());
  ASSERT_TRUE(command.SendCtrlC()) << ::GetLastError();
  CmdResult result = command.Finish(kRunTimeoutMs);
  ASSERT_TRUE(result.ended);
  EXPECT_EQ(result.exitCode, 130u) << result.err;
  EXPECT_EQ(result.out, "");
  ExpectOneErrorLine(result, "cancelled");
  const std::string text = trace.text();
  EXPECT_NE(text.find("user: Ctrl+C"), std::string::npos) << text;
  // The printer's channel was closed after the cancel.
  EXPECT_NE(text.find("ZQCloseChannel(", text.find("user: Ctrl+C")), std::string::npos) << text;
}

TEST_F(CmdTest, SelectOnAConsoleAsksFirst) {
  ServePrinter(kMixedPrinter, kMixedProfile);
  struct Case {
    const wchar_t* answer;
    DWORD exitCode;
    bool sent;
  } cases[] = {
      {L"n\r", 1, false},
      {L"\r", 1, false},
      {L"y\r", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.exitCode << (c.sent ? " sent" : " not sent"));
    TraceFile trace;
    CmdProcess command;
    const size_t before = SelectChannelLog().size();
    ASSERT_TRUE(command.StartOnConsole(Args("select", "/N 6 /TRACE \"" + trace.path() + "\"")));
    // The question comes once the presets are loaded.
    std::wstring screen;
    ASSERT_TRUE(WaitUntil(
        [&] { return (screen = command.ConsoleScreen()).find(L"[y/N]") != std::wstring::npos || command.HasEnded(); },
        kRunTimeoutMs));
    ASSERT_FALSE(command.HasEnded()) << trace.text();
    // Japanese shows as characters on the console, whatever its code page.
    EXPECT_NE(screen.find(L"Select 6 \u898B\u7A4D%1\u66F8? [y/N]"), std::wstring::npos);
    ASSERT_TRUE(command.TypeOnConsole(c.answer));
    CmdResult result = command.Finish(kRunTimeoutMs);
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.exitCode, c.exitCode) << trace.text();
    EXPECT_EQ(SelectChannelLog().size() > before, c.sent);
  }
  EXPECT_EQ(SelectChannelLog(), SelectFrame(6));
}

// Every line of a trace: a stamp, the process and thread, the text, CR LF.
void ExpectWholeLines(const std::string& text) {
  const std::regex line(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[\d+:\d+\] [^\r\n]*)");
  std::istringstream lines(text);
  std::string one;
  int count = 0;
  while (std::getline(lines, one)) {
    ASSERT_FALSE(one.empty());
    ASSERT_EQ(one.back(), '\r') << one;
    one.pop_back();
    ASSERT_TRUE(std::regex_match(one, line)) << one;
    ++count;
  }
  EXPECT_GT(count, 0);
}

TEST_F(CmdTest, TraceOfTheConsoleProgram) {
  ServePrinter(kMixedPrinter, kMixedProfile, kMixedFaults);
  TraceFile trace;
  CmdResult result = Run("select", "/N 1 /YES /TRACE \"" + trace.path() + "\"");
  ASSERT_EQ(result.exitCode, 0u) << result.err;
  const std::string text = trace.text();
  ExpectWholeLines(text);
  // The first line names the program and its version.
  EXPECT_NE(text.substr(0, text.find('\n')).find("TrellumCmd " TRELLUM_VERSION " started: "), std::string::npos)
      << text;
  for (const char* part :
       {" select /P ", "profile found", "ZQGetAvailableChannel(1, ", "ZQOpenChannel(1, ",
        "ZQSend(1, 6) = 0, sent 6 bytes: 43 4D 02 00 01 01 | CM....", "received ", "OK..CM:01 ", "ZQCloseChannel(",
        // The select frame on channel type 1, in the remote-mode envelope.
        "sent 27 bytes: 1B 28 52 08 00 00 52 45 4D 4F 54 45 31 43 4E 02 00 00 01 53 56 00 00 1B "
        "00 00 00 | .(R...REMOTE1CN....SV......",
        "select command sent for preset 1", "ended with exit code 0"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
  }
  // The trace is UTF-8: the printer's name stands in it as characters.
  EXPECT_NE(text.find(ShiftJisToUtf8(printer_)), std::string::npos);
}

TEST_F(CmdTest, TraceOfTheDialogProgramFromTheSetting) {
  ServePrinter(kMixedPrinter, kMixedProfile, kMixedFaults);
  TraceFile trace;
  {
    TraceSetting setting(trace.path());
    ASSERT_TRUE(StartProgram());
    HWND dialog = WaitForDialog();
    ASSERT_NE(dialog, nullptr);
    ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(program_.WaitForExit(kWindowTimeoutMs));
  }
  const std::string text = trace.text();
  ExpectWholeLines(text);
  EXPECT_NE(text.substr(0, text.find('\n')).find("Trellum " TRELLUM_VERSION " started: "), std::string::npos) << text;
  for (const char* part : {"profile found", "ZQSend(1, 6) = 0, sent 6 bytes: 43 4D 02 00 01 06", "received ",
                           "user: Cancel", "dialog ended with 2", "Trellum ended"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
  }

  // Without the setting, no trace is written.
  ::DeleteFileA(trace.path().c_str());
  CmdResult result = Run("list");
  EXPECT_EQ(result.exitCode, 0u);
  EXPECT_EQ(::GetFileAttributesA(trace.path().c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
