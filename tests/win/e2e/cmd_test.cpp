// TrellumCmd end to end: the real console program against the printer emulator, beside the
// real dialog program; and the support trace both of them write.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <regex>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CmdProcess.h"
#include "EnvironmentSetting.h"
#include "ServedPipe.h"
#include "TrellumVersion.h"
#include "EndToEnd.h"
#include "TraceSetting.h"
#include "platform/RegKey.h"
#include "app/InstList.h"
#include "app/PrinterClaimName.h"
#include "platform/Mutex.h"
#include "platform/TraceLog.h"
#include "platform/Unicode.h"

namespace {

constexpr DWORD kRunTimeoutMs = 60000;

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

// With no stored preset current the printer is in its plain state, row 0, as the dialog shows it
// chosen: the first ensure of 0 sends the select of 0, the second finds it current and sends
// nothing, and current gives row 0.
TEST_F(CmdTest, RowZeroIsCurrentWhenNoStoredPresetIs) {
  ServePrinter(kMixedPrinter, kMixedProfile, kMixedFaults);
  struct Case {
    const char* verb;
    const char* extra;
    const char* out;  // a part of standard output
    std::string selectLog;
  } cases[] = {
      {"ensure", "/N 0 /YES /FORMAT json", u8"\"before\": {\"number\": 2, \"name\": \"請求書\"", SelectFrame(0)},
      {"ensure", "/N 0 /YES /FORMAT json", "\"changed\": false}", SelectFrame(0)},
      {"current", "/FORMAT csv", u8"paperPath\r\n0,current,[通常],,\r\n", SelectFrame(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.verb) + " " + c.extra);
    CmdResult result = Run(c.verb, c.extra);
    EXPECT_EQ(result.exitCode, 0u) << result.err;
    EXPECT_NE(result.out.find(c.out), std::string::npos) << result.out;
    EXPECT_EQ(SelectChannelLog(), c.selectLog);
  }
}

TEST_F(CmdTest, SelectWithYesSendsTheDialogsFrameAndTheListFollows) {
  ServePrinter(kMixedPrinter, kMixedProfile, kMixedFaults);
  CmdResult select = Run("select", "/N 6 /YES");
  ASSERT_EQ(select.exitCode, 0u) << select.err;
  EXPECT_NE(select.out.find(u8"Preset 6 見積%1書: the select command was sent to \"" + ShiftJisToUtf8(printer_) +
                            "\" and accepted."),
            std::string::npos)
      << select.out;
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

// A check (/WHATIF) loads and compares as a real run, then sends nothing and asks nothing, even
// without /YES on a standard input that is no console: 11 where a real run would select, 0 where
// the preset is current already.
TEST_F(CmdTest, ACheckSendsNothingAndAsksNothing) {
  ServePrinter(kMixedPrinter, kMixedProfile, kMixedFaults);
  struct Case {
    const char* verb;
    const char* extra;
    DWORD exitCode;
    const char* out;  // a part of standard output
  } cases[] = {
      {"select", "/N 6 /WHATIF", 11, u8"Check (/WHATIF): preset 6 見積%1書: the select command would be sent to"},
      {"ensure", "/N 2 /WHATIF /FORMAT json", 0, "\"changed\": false, \"whatIf\": true}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.verb);
    CmdResult result = Run(c.verb, c.extra);
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_NE(result.out.find(c.out), std::string::npos) << result.out;
    EXPECT_EQ(result.err, "");
  }
  EXPECT_EQ(SelectChannelLog(), "");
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
  // A window of the test's own in front: the refused command must leave it there.
  HWND front =
      ::CreateWindowExA(0, "STATIC", "front", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(front, nullptr);
  ::SetForegroundWindow(front);
  ASSERT_EQ(::GetForegroundWindow(), front);
  CmdResult result = Run("list");
  EXPECT_EQ(::GetForegroundWindow(), front);
  ::DestroyWindow(front);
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

TEST_F(CmdTest, AnotherCommandForThePrinterGivesSeven) {
  ServePrinter(kMixedPrinter, kMixedProfile, {"--fault", "delay-ms=" + std::to_string(ScaledTimeoutMs(1000))});
  TraceFile trace;
  CmdProcess first;
  ASSERT_TRUE(first.Start(Args("list", "/TRACE \"" + trace.path() + "\"")));
  ASSERT_TRUE(WaitUntil([&] { return trace.Holds("ZQSend(") || first.HasEnded(); }, kRunTimeoutMs));
  ASSERT_FALSE(first.HasEnded());
  CmdResult second = Run("current");
  EXPECT_EQ(second.exitCode, 7u);
  ExpectOneErrorLine(second, "another TrellumCmd is working on this printer");
  EXPECT_EQ(first.Finish(kRunTimeoutMs).exitCode, 0u);
}

TEST_F(CmdTest, AFullOrUnusableTableGivesSeven) {
  ServePrinter(kMixedPrinter, kMixedProfile);
  {
    // Every slot taken by other printers.
    std::vector<std::unique_ptr<InstList>> others;
    for (DWORD i = 0; i < InstList::kSlotCount; ++i) {
      others.push_back(std::make_unique<InstList>(("other printer " + std::to_string(i)).c_str(), nullptr));
      if (!others.back()->IsRegistered()) others.pop_back();  // a slot another copy of the machine holds
    }
    CmdResult full = Run("list");
    EXPECT_EQ(full.exitCode, 7u);
    ExpectOneErrorLine(full, "the table of running copies is full");
  }
  {
    // An object of another kind holds the table's name.
    platform::Handle squatter(::CreateEventA(nullptr, TRUE, FALSE, "MORAV_Trellum_Memory"));
    ASSERT_TRUE(squatter);
    CmdResult unusable = Run("list");
    EXPECT_EQ(unusable.exitCode, 7u);
    ExpectOneErrorLine(unusable, "the table of running copies cannot be used");
  }
  EXPECT_EQ(emulator_.readLog(0x10010003), "");
}

TEST_F(CmdTest, OptionsComeBeforeOrAfterTheCommand) {
  ServePrinter(kMixedPrinter, kMixedProfile, kMixedFaults);
  TraceFile trace;
  CmdResult result = RunCmd(
      "/TRACE \"" + trace.path() + "\" /FORMAT csv list /P \"" + printer_ + "\" /M \"" + profile_->model() + "\"",
      kRunTimeoutMs);
  EXPECT_EQ(result.exitCode, 0u) << result.err;
  EXPECT_EQ(result.out, kMixedCsv);
  EXPECT_TRUE(trace.Holds("ended with exit code 0"));
}

TEST_F(CmdTest, AFailedWriteOfTheOutputGivesItsOwnCode) {
  ServePrinter(kMixedPrinter, kMixedProfile, kMixedFaults);
  // Standard output on a handle that cannot be written: as a full disk or a lost share, the
  // write fails.
  TraceFile target;
  { std::ofstream(target.path()) << ""; }
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  platform::Handle readOnly(::CreateFileA(target.path().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          &inherit, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(readOnly);
  CmdProcess command;
  ASSERT_TRUE(command.StartWithOutput(Args("list", "/FORMAT json"), readOnly.get()));
  CmdResult failed = command.Finish(kRunTimeoutMs);
  EXPECT_EQ(failed.exitCode, 9u);
  ExpectOneErrorLine(failed, "writing the output failed");

  // A reader that went away is no failure: the command is done.
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  ASSERT_TRUE(::CreatePipe(&readEnd, &writeEnd, nullptr, 0));
  platform::Handle pipeWriter(writeEnd);
  ::CloseHandle(readEnd);
  CmdProcess piped;
  ASSERT_TRUE(piped.StartWithOutput(Args("list", "/FORMAT json"), pipeWriter.get()));
  CmdResult gone = piped.Finish(kRunTimeoutMs);
  EXPECT_EQ(gone.exitCode, 0u) << gone.err;
  EXPECT_EQ(gone.err, "");
}

TEST_F(CmdTest, TimeoutEndsAHangingRunWithEight) {
  // Stretched where the CPU is emulated: the start and the channel list must come well inside it,
  // on a busy machine too. Both hangs last longer than any stretched bound here.
  const std::string seconds = std::to_string(ScaledSeconds(5));
  struct Case {
    std::vector<std::string> faults;
    const char* waitingFor;
  } cases[] = {
      // The printer takes the requests and never answers; the library waits 5 s per attempt.
      {{"--fault", "silent"}, "waiting for the presets to load"},
      {{"--fault", "list-delay-ms=25000"}, "waiting for the printer's channel list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.waitingFor);
    ServePrinter(kMixedPrinter, kMixedProfile, c.faults);
    TraceFile trace;
    CmdResult result = Run("list", "/TIMEOUT " + seconds + " /TRACE \"" + trace.path() + "\"");
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.exitCode, 8u) << result.err;
    EXPECT_EQ(result.out, "");
    ExpectOneErrorLine(result, "timed out after " + seconds + " s " + c.waitingFor);
    EXPECT_TRUE(trace.Holds("ended at once with exit code 8") || trace.Holds("ended with exit code 8")) << trace.text();
    emulator_.stop();
  }
}

TEST_F(CmdTest, TimeoutDoesNotWaitForALibraryCallThatHangs) {
  // The library's first call waits 25 s for the channel list, longer than any stretched bound
  // here: the run ends on the time-out's bound, not the library's.
  ServePrinter(kMixedPrinter, kMixedProfile, {"--fault", "list-delay-ms=25000"});
  TraceFile trace;
  CmdResult result = Run("list", "/TIMEOUT " + std::to_string(ScaledSeconds(3)) + " /TRACE \"" + trace.path() + "\"");
  EXPECT_EQ(result.exitCode, 8u) << result.err;
  const std::string text = trace.text();
  EXPECT_NE(text.find("the printer's library has not returned; the program ends at once"), std::string::npos) << text;
  // The call that was waiting never came back before the end.
  EXPECT_NE(text.find("ZQInitialize() = 0"), std::string::npos) << text;
  EXPECT_EQ(text.find("ZQGetAvailableChannel("), std::string::npos) << text;
}

TEST_F(CmdTest, CtrlCDuringTheChannelCheckSendsNothing) {
  ServePrinter(kMixedPrinter, kMixedProfile, {"--fault", "list-delay-ms=3000"});
  TraceFile trace;
  CmdProcess command;
  ASSERT_TRUE(command.Start(Args("list", "/TRACE \"" + trace.path() + "\""), true));
  ASSERT_TRUE(WaitUntil([&] { return trace.Holds("ZQInitialize(") || command.HasEnded(); }, kRunTimeoutMs));
  ASSERT_FALSE(command.HasEnded());
  ASSERT_TRUE(command.SendCtrlC()) << ::GetLastError();
  CmdResult result = command.Finish(kRunTimeoutMs);
  ASSERT_TRUE(result.ended);
  EXPECT_EQ(result.exitCode, 130u) << result.err;
  ExpectOneErrorLine(result, "cancelled; nothing was sent");
  const std::string text = trace.text();
  // The Ctrl+C came while the channel list was awaited, and no channel was opened after it.
  const size_t cancel = text.find("user: Ctrl+C");
  ASSERT_NE(cancel, std::string::npos) << text;
  EXPECT_GT(text.find("ZQGetAvailableChannel("), cancel) << text;
  EXPECT_EQ(text.find("ZQOpenChannel("), std::string::npos) << text;
  EXPECT_EQ(emulator_.readLog(0x10010003), "");
  EXPECT_EQ(emulator_.readLog(0x10000003), "");
}

TEST_F(CmdTest, ASecondCtrlCEndsAtOnce) {
  // The printer never answers: the first Ctrl+C waits for a receive of 5 s to return.
  ServePrinter(kMixedPrinter, kMixedProfile, {"--fault", "silent"});
  TraceFile trace;
  CmdProcess command;
  ASSERT_TRUE(command.Start(Args("list", "/TRACE \"" + trace.path() + "\""), true));
  // Once the last request is out, the job waits in its first receive.
  ASSERT_TRUE(
      WaitUntil([&] { return trace.Holds("sent 6 bytes: 43 4D 02 00 01 06") || command.HasEnded(); }, kRunTimeoutMs));
  ASSERT_TRUE(command.SendCtrlC()) << ::GetLastError();
  ASSERT_TRUE(WaitUntil([&] { return trace.Holds("user: Ctrl+C") || command.HasEnded(); }, kRunTimeoutMs));
  ASSERT_FALSE(command.HasEnded());
  ASSERT_TRUE(command.SendCtrlC()) << ::GetLastError();
  CmdResult result = command.Finish(kRunTimeoutMs);
  ASSERT_TRUE(result.ended);
  EXPECT_EQ(result.exitCode, 130u) << result.err;
  ExpectOneErrorLine(result, "a second Ctrl+C ended the program at once");
  const std::string text = trace.text();
  EXPECT_NE(text.find("user: Ctrl+C again; the program ends at once"), std::string::npos) << text;
  // It did not wait for the receive.
  EXPECT_EQ(text.find("ZQReceive("), std::string::npos) << text;
}

TEST_F(CmdTest, CtrlCAtTheQuestionEndsWith130) {
  ServePrinter(kMixedPrinter, kMixedProfile);
  TraceFile trace;
  CmdProcess command;
  ASSERT_TRUE(command.StartOnConsole(Args("select", "/N 6 /TRACE \"" + trace.path() + "\"")));
  ASSERT_TRUE(
      WaitUntil([&] { return command.ConsoleScreen().find(L"[y/N]") != std::wstring::npos || command.HasEnded(); },
                kRunTimeoutMs));
  ASSERT_FALSE(command.HasEnded()) << trace.text();
  ASSERT_TRUE(command.SendCtrlC()) << ::GetLastError();
  CmdResult result = command.Finish(kRunTimeoutMs);
  ASSERT_TRUE(result.ended);
  EXPECT_EQ(result.exitCode, 130u) << trace.text();
  EXPECT_TRUE(trace.Holds("user: Ctrl+C")) << trace.text();
  EXPECT_EQ(SelectChannelLog(), "");
}

TEST_F(CmdTest, ATraceThatCannotBeOpenedIsSaidOnceAndTheRunGoesOn) {
  ServePrinter(kMixedPrinter, kMixedProfile, kMixedFaults);
  ServedPipe pipe("trellum-cmd-trace");
  ASSERT_TRUE(pipe.IsServed());
  struct Case {
    const char* path;
    const char* said;
  } cases[] = {
      {"\\\\.\\pipe\\trellum-cmd-trace", "is not a disk file"},
      // The pipe again through the share of this machine: refused by its name, never connected.
      {"\\\\localhost\\pipe\\trellum-cmd-trace", "is not a disk file"},
      {"trace.log", "is not a full path"},
      {"Z:\\no such folder\\trace.log", "cannot be opened"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    emulator_.stop();
    ServePrinter(kMixedPrinter, kMixedProfile, kMixedFaults);
    CmdResult result = Run("list", std::string("/FORMAT csv /TRACE \"") + c.path + "\"");
    EXPECT_EQ(result.exitCode, 0u) << result.err;
    EXPECT_EQ(result.out, kMixedCsv);
    EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
  EXPECT_EQ(::GetFileAttributesA("trace.log"), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(pipe.WasConnected());
}

TEST_F(CmdTest, TraceFileAsAnExpandableValue) {
  ServePrinter(kMixedPrinter, kMixedProfile, kMixedFaults);
  char temp[MAX_PATH];
  ASSERT_GT(::GetEnvironmentVariableA("TEMP", temp, MAX_PATH), 0u);
  const std::string name = "trellum-expand-" + std::to_string(::GetCurrentProcessId()) + ".log";
  const std::string expanded = std::string(temp) + "\\" + name;
  ::DeleteFileA(expanded.c_str());
  {
    TraceSetting setting("%TEMP%\\" + name, REG_EXPAND_SZ);
    CmdResult result = Run("list");
    EXPECT_EQ(result.exitCode, 0u) << result.err;
    EXPECT_EQ(result.err, "");
  }
  const std::string text = ReadWholeFile(expanded);
  EXPECT_NE(text.find("TrellumCmd " TRELLUM_VERSION " started: "), std::string::npos) << expanded;
  ::DeleteFileA(expanded.c_str());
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
       {" select /P ", "profile found", "ZQInitialize() = 0", "ZQRelease() = 0", "ZQGetAvailableChannel(1, ",
        "ZQOpenChannel(1, ", "ZQSend(1, 6) = 0, sent 6 bytes: 43 4D 02 00 01 01 | CM....", "received ", "OK..CM:01 ",
        "ZQCloseChannel(",
        // The select frame on channel type 1, in the remote-mode envelope.
        "sent 27 bytes: 1B 28 52 08 00 00 52 45 4D 4F 54 45 31 43 4E 02 00 00 01 53 56 00 00 1B "
        "00 00 00 | .(R...REMOTE1CN....SV......",
        "select command sent for preset 1 and accepted", "ended with exit code 0"}) {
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

// How often part occurs in text, without overlaps.
size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// However a command ends, its printer is free afterwards: while another copy keeps the table of
// running copies alive, the next command for the printer runs.
TEST_F(CmdTest, AnAbruptEndLeavesThePrinterFree) {
  InstList keeper("a printer that keeps the table alive", nullptr);
  ASSERT_TRUE(keeper.IsRegistered());
  enum class End { SecondCtrlC, TimeoutsForcedEnd, CtrlCAtTheQuestion, Killed };
  struct Case {
    const char* what;
    End end;
  } cases[] = {
      {"a second Ctrl+C", End::SecondCtrlC},
      {"the time-out's forced end", End::TimeoutsForcedEnd},
      {"Ctrl+C at the question", End::CtrlCAtTheQuestion},
      {"killed", End::Killed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool silent = c.end != End::CtrlCAtTheQuestion;
    ServePrinter(kMixedPrinter, kMixedProfile, silent ? std::vector<std::string>{"--fault", "silent"} : kMixedFaults,
                 printer_);
    TraceFile trace;
    CmdProcess command;
    const std::string traceOption = " /TRACE \"" + trace.path() + "\"";
    if (c.end == End::CtrlCAtTheQuestion) {
      ASSERT_TRUE(command.StartOnConsole(Args("select", "/N 6" + traceOption)));
      ASSERT_TRUE(
          WaitUntil([&] { return command.ConsoleScreen().find(L"[y/N]") != std::wstring::npos || command.HasEnded(); },
                    kRunTimeoutMs));
    } else {
      const std::string timeout =
          c.end == End::TimeoutsForcedEnd ? " /TIMEOUT " + std::to_string(ScaledSeconds(2)) : "";
      ASSERT_TRUE(command.Start(Args("list", timeout + traceOption), true));
      // The last request is out: the job waits in a receive that does not return.
      ASSERT_TRUE(WaitUntil([&] { return trace.Holds("sent 6 bytes: 43 4D 02 00 01 06") || command.HasEnded(); },
                            kRunTimeoutMs));
    }
    ASSERT_FALSE(command.HasEnded()) << trace.text();
    CmdResult result;
    switch (c.end) {
      case End::SecondCtrlC:
        ASSERT_TRUE(command.SendCtrlC());
        ASSERT_TRUE(WaitUntil([&] { return trace.Holds("user: Ctrl+C") || command.HasEnded(); }, kRunTimeoutMs));
        ASSERT_TRUE(command.SendCtrlC());
        result = command.Finish(kRunTimeoutMs);
        EXPECT_EQ(result.exitCode, 130u) << trace.text();
        break;
      case End::TimeoutsForcedEnd:
        result = command.Finish(kRunTimeoutMs);
        EXPECT_EQ(result.exitCode, 8u) << trace.text();
        EXPECT_TRUE(trace.Holds("the program ends at once")) << trace.text();
        break;
      case End::CtrlCAtTheQuestion:
        ASSERT_TRUE(command.SendCtrlC());
        result = command.Finish(kRunTimeoutMs);
        EXPECT_EQ(result.exitCode, 130u) << trace.text();
        break;
      case End::Killed:
        result = command.Finish(0);
        EXPECT_FALSE(result.ended);
        break;
    }
    emulator_.stop();

    ServePrinter(kMixedPrinter, kMixedProfile, kMixedFaults, printer_);
    CmdResult next = Run("list");
    EXPECT_EQ(next.exitCode, 0u) << next.err;
    emulator_.stop();
  }
}

// A copy that hangs while it holds the table's lock: the command is refused as for a table that
// cannot be used, in time, and its trace says why.
TEST_F(CmdTest, ACopyHungHoldingTheTableIsNotWaitedFor) {
  ServePrinter(kMixedPrinter, kMixedProfile, kMixedFaults);
  platform::Mutex tableLock;
  const DWORD created = tableLock.Create((std::string(InstList::kBaseName) + "_Mutex").c_str());
  ASSERT_TRUE(created == 0 || created == ERROR_ALREADY_EXISTS) << created;
  ASSERT_TRUE(tableLock.Lock(kRunTimeoutMs));
  TraceFile trace;
  CmdResult result = Run("list", "/TRACE \"" + trace.path() + "\"");
  tableLock.Unlock();
  ASSERT_TRUE(result.ended) << "the command waited for the table's lock";
  EXPECT_EQ(result.exitCode, 7u);
  ExpectOneErrorLine(result, "the table of running copies cannot be used");
  EXPECT_TRUE(trace.Holds("the table of running copies stayed locked")) << trace.text();
  EXPECT_EQ(emulator_.readLog(0x10010003), "");
}

// The printer's claim as a copy of another session or user holds it (a scheduled task, a second
// remote desktop): neither a command nor a dialog of this session takes the printer meanwhile.
// Wine runs every program in one session; the claim's name is what makes it machine-wide
// (PrinterClaimName's tests).
TEST_F(CmdTest, ACopyOfAnotherSessionHoldsThePrinter) {
  ServePrinter(kMixedPrinter, kMixedProfile, kMixedFaults);
  platform::Handle claim(::CreateMutexA(nullptr, TRUE, PrinterClaimName(InstList::kBaseName, printer_).c_str()));
  ASSERT_TRUE(claim);
  CmdResult refused = Run("list");
  EXPECT_EQ(refused.exitCode, 7u);
  ExpectOneErrorLine(refused, "another copy is working on this printer, in another session or for another user");
  ASSERT_TRUE(StartProgram());
  EXPECT_TRUE(program_.EndsUnseen(kWindowTimeoutMs));
  EXPECT_EQ(emulator_.readLog(0x10010003), "");

  ::ReleaseMutex(claim.get());
  claim.reset();
  CmdResult freed = Run("list");
  EXPECT_EQ(freed.exitCode, 0u) << freed.err;
}

// The time-out against the select, with a bound that falls before, inside and after the load's
// last reply: exit code 8 always means that no select went out, and a select that went out
// always means 0.
TEST_F(CmdTest, TheSelectsExitCodeTellsWhetherItWasSent) {
  int sent = 0;
  int timedOut = 0;
  // Six replies, each this long after the one before: the load takes 0.4 to 3.4 s.
  const int bound = ScaledSeconds(2);
  for (int delay : {60, 160, 260, 310, 360, 410, 460, 560}) {
    delay = delay * bound / 2;
    SCOPED_TRACE(testing::Message() << "replies " << delay << " ms apart");
    ServePrinter(kMixedPrinter, kMixedProfile,
                 {"--fault", "no-cm-at=5", "--fault", "delay-ms=" + std::to_string(delay)}, printer_);
    const size_t before = SelectChannelLog().size();
    CmdResult result = Run("select", "/N 6 /YES /TIMEOUT " + std::to_string(bound));
    const bool onTheWire = SelectChannelLog().substr(before).find(SelectFrame(6)) != std::string::npos;
    emulator_.stop();
    ASSERT_TRUE(result.ended);
    EXPECT_TRUE(result.exitCode == 0 || result.exitCode == 8) << result.exitCode << " " << result.err;
    if (result.exitCode == 8) {
      EXPECT_FALSE(onTheWire) << result.err;
    }
    if (onTheWire) {
      EXPECT_EQ(result.exitCode, 0u) << result.err;
    }
    sent += onTheWire ? 1 : 0;
    timedOut += result.exitCode == 8 ? 1 : 0;
  }
  // The bound fell on both sides of the select.
  EXPECT_GT(sent, 0);
  EXPECT_GT(timedOut, 0);
}

// A time-out that runs out while the select looks for the printer's channel, just before its
// command would go out: the time-out wins and nothing is sent. (The printer's slow channel list
// holds the select's own opening of the printer; each list takes two asks.)
TEST_F(CmdTest, ATimeoutJustBeforeTheSelectSendsNothing) {
  const int scale = ScaledSeconds(1);
  // The check, the load and the select each ask for the list twice, 1 s each: the select looks
  // for its channel from about 4 s to 6 s, and the bound falls inside.
  ServePrinter(kMixedPrinter, kMixedProfile,
               {"--fault", "no-cm-at=5", "--fault", "list-delay-ms=" + std::to_string(1000 * scale)});
  TraceFile trace;
  CmdResult result =
      Run("select", "/N 6 /YES /TIMEOUT " + std::to_string(5 * scale) + " /TRACE \"" + trace.path() + "\"");
  ASSERT_TRUE(result.ended);
  const std::string text = trace.text();
  // The load was done and the select had begun to look for its channel.
  ASSERT_NE(text.find("loaded "), std::string::npos) << text;
  EXPECT_EQ(result.exitCode, 8u) << result.err;
  ExpectOneErrorLine(result, "waiting for the printer's channel list");
  EXPECT_EQ(SelectChannelLog(), "");
  EXPECT_EQ(text.find("ZQOpenChannel(1, ", text.find("loaded ")), std::string::npos) << text;
}

// A library that hangs opening the select's channel: until the frame is handed to the library,
// the time-out wins with 8 and its one line, and no select frame reaches the printer.
TEST_F(CmdTest, ATimeoutWhileTheSelectChannelOpensSendsNothing) {
  ServePrinter(kMixedPrinter, kMixedProfile, {"--fault", "no-cm-at=5", "--fault", "hang-open=1"});
  TraceFile trace;
  CmdResult result =
      Run("select", "/N 6 /YES /TIMEOUT " + std::to_string(ScaledSeconds(3)) + " /TRACE \"" + trace.path() + "\"");
  ASSERT_TRUE(result.ended);
  ASSERT_NE(trace.text().find("loaded "), std::string::npos) << trace.text();
  EXPECT_EQ(result.exitCode, 8u) << result.err;
  ExpectOneErrorLine(result, "waiting for the printer's select channel");
  EXPECT_EQ(SelectChannelLog(), "");
}

// A library that hangs in its last release: the command still ends at its time-out. A list ends
// with 8; a select that was sent and accepted keeps its 0, with a line that says so.
TEST_F(CmdTest, ALibraryThatHangsInItsReleaseIsInsideTheBound) {
  ServePrinter(kMixedPrinter, kMixedProfile, kMixedFaults);
  EnvironmentSetting hang("ZQAPI_RELEASE_DELAY_MS", "600000");
  struct Case {
    const char* verb;
    const char* extra;
    DWORD exitCode;
    const char* line;
  } cases[] = {
      {"list", "", 8, "waiting for the printer's library to be released"},
      {"select", "/N 6 /YES", 0,
       "waiting for the printer's library to be released; the select command was sent and accepted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.verb);
    TraceFile trace;
    const std::string timeout = " /TIMEOUT " + std::to_string(ScaledSeconds(3));
    CmdResult result = Run(c.verb, std::string(c.extra) + timeout + " /TRACE \"" + trace.path() + "\"");
    ASSERT_TRUE(result.ended) << "the command waited for the release";
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_NE(result.err.find(c.line), std::string::npos) << result.err;
    EXPECT_NE(result.out, "");
    const std::string text = trace.text();
    EXPECT_TRUE(trace.Holds("the printer's library has not returned; the program ends at once")) << text;
    // Only the job's own release returned; the last one was not waited for.
    EXPECT_EQ(CountOf(text, "ZQRelease("), 1u) << text;
  }
}

// A Ctrl+C while the job opens the printer, before its first request: nothing is sent.
TEST_F(CmdTest, CtrlCBeforeTheFirstRequestSendsNothing) {
  ServePrinter(kMixedPrinter, kMixedProfile, {"--fault", "list-delay-ms=3000"});
  TraceFile trace;
  CmdProcess command;
  ASSERT_TRUE(command.Start(Args("list", "/TRACE \"" + trace.path() + "\""), true));
  // The job's thread has initialised the library and waits for the channel list.
  ASSERT_TRUE(
      WaitUntil([&] { return CountOf(trace.text(), "ZQInitialize(") >= 2 || command.HasEnded(); }, kRunTimeoutMs));
  ASSERT_FALSE(command.HasEnded());
  ASSERT_TRUE(command.SendCtrlC());
  CmdResult result = command.Finish(kRunTimeoutMs);
  ASSERT_TRUE(result.ended);
  EXPECT_EQ(result.exitCode, 130u) << result.err;
  const std::string text = trace.text();
  EXPECT_NE(text.find("user: Ctrl+C"), std::string::npos) << text;
  EXPECT_EQ(text.find("ZQSend("), std::string::npos) << text;
  EXPECT_EQ(emulator_.readLog(0x10010003), "") << text;
  EXPECT_EQ(emulator_.readLog(0x10000003), "") << text;
}

// A failure line while the progress line or the question stands on the console: the standing
// line is ended first, and the failure has a line of its own.
TEST_F(CmdTest, AFailureLineEndsTheProgressOrTheQuestionFirst) {
  struct Case {
    const char* verb;
    const char* extra;
    bool silent;
    const wchar_t* standing;
  } cases[] = {
      {"list", "", true, L"Loading the presets"},
      {"select", "/N 6", false, L"[y/N]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.verb);
    ServePrinter(kMixedPrinter, kMixedProfile, c.silent ? std::vector<std::string>{"--fault", "silent"} : kMixedFaults,
                 printer_);
    CmdProcess command;
    const int bound = ScaledSeconds(3);
    ASSERT_TRUE(command.StartOnConsole(Args(c.verb, std::string(c.extra) + " /TIMEOUT " + std::to_string(bound))));
    // The console exists once the program has started.
    ASSERT_TRUE(WaitUntil([&] { return command.HoldConsole() || command.HasEnded(); }, kRunTimeoutMs));
    ASSERT_FALSE(command.HasEnded());
    ASSERT_TRUE(
        WaitUntil([&] { return command.ConsoleScreen().find(c.standing) != std::wstring::npos; }, kRunTimeoutMs));
    CmdResult result = command.Finish(kRunTimeoutMs);
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.exitCode, 8u);
    const std::wstring screen = command.ConsoleScreen();
    const size_t failure = screen.find(L"timed out after " + std::to_wstring(bound) + L" s");
    ASSERT_NE(failure, std::wstring::npos) << platform::Utf8(screen);
    const size_t lineStart = screen.rfind(L'\n', failure) + 1;
    EXPECT_EQ(screen.compare(lineStart, 11, L"TrellumCmd:"), 0) << platform::Utf8(screen);
    EXPECT_LT(screen.find(c.standing), lineStart) << platform::Utf8(screen);
    emulator_.stop();
  }
}

}  // namespace

namespace {

// A printer with many presets and its profile: a load that writes some hundred trace lines.
constexpr int kManyPresets = 40;
std::string ManyPresetsPrinter() {
  std::string lines = "channel 0x10010003 1\nchannel 1 1\n";
  for (int i = 1; i <= kManyPresets; ++i)
    lines += "preset " + std::to_string(i) + " name=\"P" + std::to_string(i) + "\" path=1 state=2\n";
  return lines;
}
std::string ManyPresetsProfile() {
  return "SlipMax=" + std::to_string(kManyPresets) + "\r\nPrnDll=\"TrellumDemoDriver.dll\"\r\n";
}

double SecondsOf(const std::function<void()>& body) {
  const auto start = std::chrono::steady_clock::now();
  body();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST_F(CmdTest, ATraceWhoseLockAnotherProcessHoldsForTheWholeRunHoldsNothingUp) {
  ServePrinter(ManyPresetsPrinter(), ManyPresetsProfile());
  CmdResult plain;
  const double without = SecondsOf([&] { plain = Run("list", "/FORMAT csv"); });
  ASSERT_EQ(plain.exitCode, 0u) << plain.err;

  TraceFile trace;
  // This process holds the trace's lock (as a copy hung on a share would) for the whole run.
  platform::Handle holder(::CreateFileA(trace.path().c_str(), GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(holder);
  OVERLAPPED range = {};
  range.OffsetHigh = 0x40000000;
  ASSERT_TRUE(::LockFileEx(holder.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &range));
  CmdResult traced;
  const double with = SecondsOf([&] { traced = Run("list", "/FORMAT csv /TRACE \"" + trace.path() + "\""); });
  ::UnlockFileEx(holder.get(), 0, 1, 0, &range);
  ASSERT_TRUE(traced.ended);
  EXPECT_EQ(traced.exitCode, 0u) << traced.err;
  EXPECT_EQ(traced.out, plain.out);
  const std::string text = trace.text();
  // The lock was waited for once, and every line got there without it, the last one included.
  EXPECT_EQ(CountOf(text, "] the trace's lock was not had within "), 1u) << text.substr(0, 2000);
  EXPECT_NE(text.find("TrellumCmd ended with exit code 0"), std::string::npos);
  const size_t lines = CountOf(text, "\r\n");
  std::printf(
      "list of %d presets: %.2f s without a trace, %.2f s with a trace of %zu lines whose lock another "
      "process holds\n",
      kManyPresets, without, with, lines);
}

TEST_F(CmdTest, ATraceWhoseOlderFileIsHeldOpenGoesOnInItsFileAndSaysSoOnce) {
  ServePrinter(kMixedPrinter, kMixedProfile, kMixedFaults);
  TraceFile trace;
  const std::string older = trace.path() + ".1";
  {
    // A trace just short of its size limit, so that this run's lines pass it.
    platform::Handle file(
        ::CreateFileA(trace.path().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file);
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(platform::TraceLog::kDefaultSizeLimit) - 600;
    ASSERT_TRUE(::SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN));
    ASSERT_TRUE(::SetEndOfFile(file.get()));
  }
  {
    // The older file, open in another program that does not let it be replaced.
    platform::Handle held(::CreateFileA(older.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held);
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(held.get(), "older\r\n", 7, &written, nullptr));
    CmdResult result = Run("list", "/TRACE \"" + trace.path() + "\"");
    EXPECT_EQ(result.exitCode, 0u) << result.err;
  }
  const std::string text = trace.text();
  // The move failed once and is not tried again on every line: the run's lines went on into the
  // same file, to its end.
  EXPECT_EQ(CountOf(text, "] the trace could not be moved to \"" + older + "\""), 1u);
  EXPECT_NE(text.find("TrellumCmd ended with exit code 0"), std::string::npos);
  EXPECT_GT(text.size(), platform::TraceLog::kDefaultSizeLimit);
  EXPECT_EQ(ReadWholeFile(older), "older\r\n");
  ::DeleteFileA(older.c_str());
}

}  // namespace
