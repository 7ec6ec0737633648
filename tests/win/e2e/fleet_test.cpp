// TrellumCmd for a fleet of printers end to end: each printer's own run as a child process, one
// report, the fleet's exit codes, ensure's desired state, presets by name, Ctrl+C and the
// time-out, against an emulator serving many printers.
#include <windows.h>
#include <tlhelp32.h>
#include <winspool.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "CmdProcess.h"
#include "EmulatorProcess.h"
#include "EnvironmentSetting.h"
#include "ProgramFacts.h"
#include "SettingsFixtures.h"
#include "TrellumProcess.h"
#include "app/InstList.h"
#include "cmd/ConsoleLine.h"
#include "cmd/ConsoleText.h"
#include "fleet/FleetPrinters.h"
#include "fleet/FleetRun.h"
#include "fleet/JsonValue.h"
#include "platform/RegKey.h"
#include "platform/Thread.h"
#include "platform/TraceLog.h"
#include "platform/Unicode.h"

namespace {

constexpr DWORD kRunTimeoutMs = 120000;

// The select command for a preset as it goes out on channel type 1.
std::string SelectFrame(int number) {
  const char bytes[] = {'\x1B',
                        '(',
                        'R',
                        '\x08',
                        '\0',
                        '\0',
                        'R',
                        'E',
                        'M',
                        'O',
                        'T',
                        'E',
                        '1',
                        'C',
                        'N',
                        '\x02',
                        '\0',
                        '\0',
                        static_cast<char>(number),
                        'S',
                        'V',
                        '\0',
                        '\0',
                        '\x1B',
                        '\0',
                        '\0',
                        '\0'};
  return std::string(bytes, sizeof bytes);
}

const char* const kChannels = "channel 0x10010003 1\nchannel 1 1\n";
// The month-end slip's name, as the printer holds it (code page 932).
const char* const kSlip = "月末伝票";

// Processes whose parent is the given process and that still run; only those of that program
// when one is named (Wine's console host may be a child too).
std::vector<DWORD> LiveChildrenOf(DWORD parent, const wchar_t* program = nullptr) {
  std::vector<DWORD> children;
  platform::Handle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return children;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more; more = ::Process32NextW(snapshot.get(), &entry)) {
    if (entry.th32ParentProcessID != parent) continue;
    if (program && ::lstrcmpiW(entry.szExeFile, program) != 0) continue;
    platform::Handle process(::OpenProcess(SYNCHRONIZE, FALSE, entry.th32ProcessID));
    if (process && ::WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT) children.push_back(entry.th32ProcessID);
  }
  return children;
}

class FleetTest : public ::testing::Test {
 protected:
  // One emulator serving each body (the lines after its "printer" line) under a name of its own.
  void Serve(const std::vector<std::string>& bodies, const std::vector<std::string>& options = {},
             const char* stem = "フリート") {
    std::vector<std::string> files;
    for (size_t i = 0; i < bodies.size(); ++i) {
      names_.push_back(UniqueName(stem) + "-" + std::to_string(i));
      files.push_back("printer \"" + names_.back() + "\"\n" + bodies[i]);
    }
    ASSERT_NE(0, emulator_.start(files, options)) << emulator_.lastError();
  }
  // The inventory of the served printers (and extra printer names, served by no one), UTF-8.
  std::string WriteInventory(const std::vector<std::string>& extra = {}) {
    std::string text = "\xEF\xBB\xBF# floor 3\r\nprinter,port,model\r\n";
    for (const std::string& name : names_) text += ShiftJisToUtf8(name) + ",LPT1:," + profile_.model() + "\r\n";
    for (const std::string& name : extra) text += ShiftJisToUtf8(name) + ",," + profile_.model() + "\r\n";
    return folder_.Write("floor3.csv", text);
  }
  CmdResult RunFleet(const std::string& arguments, const std::string& inventory) {
    return RunCmd(arguments + " /INVENTORY \"" + inventory + "\"", kRunTimeoutMs);
  }
  // The report's rows, in the inventory's order; fails the test when it is no JSON array.
  std::vector<JsonValue> Rows(const CmdResult& result) {
    JsonValue report;
    EXPECT_TRUE(ParseJson(result.out, report)) << result.out;
    EXPECT_EQ(report.kind, JsonValue::Kind::Array) << result.out;
    return report.items;
  }
  std::string SelectLog(int printer) const { return emulator_.readLog(1, printer); }
  std::string CommandLog(int printer) const { return emulator_.readLog(0x10010003, printer); }

  TempFolder folder_;
  ProfileFixture profile_{"[{model}]\r\nSlipMax=4\r\nPrnDll=\"TrellumDemoDriver.dll\"\r\n"};
  EmulatorProcess emulator_;
  std::vector<std::string> names_;  // code page 932
};

// The printer's row: its name, then what it gave.
void ExpectRow(const JsonValue& row, const std::string& printer, int exitCode, const std::string& errorPart) {
  EXPECT_EQ(row.TextOf("printer"), ShiftJisToUtf8(printer));
  EXPECT_EQ(row.TextOf("exit"), std::to_string(exitCode)) << row.TextOf("printer") << ": " << row.TextOf("error");
  if (errorPart.empty()) {
    ASSERT_NE(row.Find("error"), nullptr);
    EXPECT_EQ(row.Find("error")->kind, JsonValue::Kind::Null) << row.TextOf("error");
  } else {
    EXPECT_NE(row.TextOf("error").find(errorPart), std::string::npos) << row.TextOf("error");
  }
}

bool Changed(const JsonValue& row) {
  const JsonValue* changed = row.Find("changed");
  return changed && changed->kind == JsonValue::Kind::Bool && changed->boolean;
}

TEST_F(FleetTest, EnsureAcrossAFloorThenAgainChangesNothing) {
  const std::string slip = std::string("name=\"") + kSlip + "\"";
  Serve({
      // 0, 1: the slip elsewhere, current already; 2: the slip twice; 3: no slip; 4: its channel cannot be opened, so
      // the load fails;
      // 5: a dialog is open for it; 6-9: more printers to change.
      std::string(kChannels) + "preset 1 " + slip + " state=2\npreset 2 name=\"請求書\" state=1\n",
      std::string(kChannels) + "preset 3 " + slip + " state=1\n",
      std::string(kChannels) + "preset 1 " + slip + "\npreset 3 " + slip + "\npreset 2 name=\"A\" state=1\n",
      std::string(kChannels) + "preset 1 name=\"請求書\" state=1\n",
      std::string(kChannels) + "preset 1 " + slip + "\nfault refuse-open=0x10010003\n",
      std::string(kChannels) + "preset 1 " + slip + "\n",
      std::string(kChannels) + "preset 2 " + slip + "\npreset 1 name=\"B\" state=1\n",
      std::string(kChannels) + "preset 4 " + slip + "\n",
      std::string(kChannels) + "preset 2 " + slip + "\n",
      std::string(kChannels) + "preset 1 " + slip + "\n",
  });
  const std::string unreachable = UniqueName("届かない");
  const std::string inventory = WriteInventory({unreachable});
  // A selection dialog's slot for printer 5.
  InstList dialog(ShiftJisToUtf8(names_[5]).c_str(), nullptr);
  ASSERT_TRUE(dialog.IsRegistered());

  const std::string command = std::string("ensure /NAME ") + kSlip + " /YES /FORMAT json /PARALLEL 4";
  CmdResult first = RunFleet(command, inventory);
  ASSERT_TRUE(first.ended);
  EXPECT_EQ(first.exitCode, 10u) << first.err;
  std::vector<JsonValue> rows = Rows(first);
  ASSERT_EQ(rows.size(), 11u) << first.out;
  struct Expected {
    int exitCode;
    const char* error;
    bool changed;
    std::string selectLog;
  } expected[] = {
      {0, "", true, SelectFrame(1)},
      {0, "", false, ""},
      {6, u8"2 presets are named \"月末伝票\" (1, 3)", false, ""},
      {6, u8"no preset is named \"月末伝票\"", false, ""},
      {4, "loading the presets failed", false, ""},
      {7, "a selection dialog for this printer is open", false, ""},
      {0, "", true, SelectFrame(2)},
      {0, "", true, SelectFrame(4)},
      {0, "", true, SelectFrame(2)},
      {0, "", true, SelectFrame(1)},
  };
  for (size_t i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    ExpectRow(rows[i], names_[i], expected[i].exitCode, expected[i].error);
    EXPECT_EQ(Changed(rows[i]), expected[i].changed);
    EXPECT_EQ(rows[i].TextOf("model"), profile_.model());
    EXPECT_EQ(rows[i].TextOf("port"), "LPT1:");
    EXPECT_EQ(SelectLog(static_cast<int>(i)), expected[i].selectLog);
    if (expected[i].exitCode == 0) {
      ASSERT_NE(rows[i].Find("after"), nullptr);
      EXPECT_EQ(rows[i].Find("after")->TextOf("name"), u8"月末伝票");
      EXPECT_EQ(rows[i].Find("after")->TextOf("state"), "current");
    }
  }
  ExpectRow(rows[10], unreachable, 3, "cannot be reached");
  // Printer 0's row says what was current before.
  ASSERT_NE(rows[0].Find("before"), nullptr);
  EXPECT_EQ(rows[0].Find("before")->TextOf("name"), u8"請求書");

  // Right after, the desired state holds: nothing changes and no select goes to any printer.
  CmdResult second = RunFleet(command, inventory);
  EXPECT_EQ(second.exitCode, 10u) << second.err;
  rows = Rows(second);
  ASSERT_EQ(rows.size(), 11u);
  for (size_t i : {0, 1, 6, 7, 8, 9}) {
    SCOPED_TRACE(i);
    ExpectRow(rows[i], names_[i], 0, "");
    EXPECT_FALSE(Changed(rows[i]));
    EXPECT_EQ(SelectLog(static_cast<int>(i)), expected[i].selectLog);
  }
  for (size_t i : {2, 3, 4, 5}) EXPECT_EQ(SelectLog(static_cast<int>(i)), "");
}

// A check (/WHATIF) across a floor: each printer's code says in the desired state (0), would
// change (11) or failed, the fleet's code sums them up, nothing is asked without /YES and no
// select goes out.
TEST_F(FleetTest, ACheckChangesNothingAndTellsByItsCodes) {
  Serve({std::string(kChannels) + "preset 1 name=\"A\" state=1\npreset 2 name=\"B\"\n",
         std::string(kChannels) + "preset 1 name=\"A\"\npreset 2 name=\"B\" state=1\n"});
  const std::string missing = UniqueName("届かない");
  struct Case {
    std::vector<std::string> extra;
    DWORD exitCode;
  } cases[] = {{{missing}, 10}, {{}, 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exitCode);
    CmdResult result = RunFleet("ensure /N 1 /WHATIF /FORMAT json", WriteInventory(c.extra));
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    std::vector<JsonValue> rows = Rows(result);
    ASSERT_EQ(rows.size(), 2 + c.extra.size()) << result.out;
    ExpectRow(rows[0], names_[0], 0, "");
    ExpectRow(rows[1], names_[1], 11, "");
    EXPECT_FALSE(Changed(rows[0]));
    EXPECT_TRUE(Changed(rows[1]));
    ASSERT_NE(rows[1].Find("before"), nullptr);
    EXPECT_EQ(rows[1].Find("before")->TextOf("name"), "B");
    if (!c.extra.empty()) ExpectRow(rows[2], missing, 3, "cannot be reached");
    for (const JsonValue& row : rows) {
      ASSERT_NE(row.Find("whatIf"), nullptr);
      EXPECT_TRUE(row.Find("whatIf")->boolean);
    }
    EXPECT_EQ(result.err.find("[y/N]"), std::string::npos) << result.err;
  }
  EXPECT_EQ(SelectLog(0), "");
  EXPECT_EQ(SelectLog(1), "");
}

TEST_F(FleetTest, EveryFormatOfOneReport) {
  Serve({std::string(kChannels) + "preset 1 name=\"納品書\" path=1\npreset 2 name=\"請求書, 月末\" state=1\n",
         std::string(kChannels) + "preset 1 name=\"A\" state=1\n"});
  const std::string missing = UniqueName("届かない");
  const std::string inventory = WriteInventory({missing});
  const std::string a = ShiftJisToUtf8(names_[0]);
  const std::string b = ShiftJisToUtf8(names_[1]);
  const std::string m = profile_.model();

  CmdResult json = RunFleet("list /FORMAT json", inventory);
  EXPECT_EQ(json.exitCode, 10u) << json.err;
  std::vector<JsonValue> rows = Rows(json);
  ASSERT_EQ(rows.size(), 3u);
  ASSERT_NE(rows[0].Find("presets"), nullptr);
  // The first row, 1 and 2, and the undefined 3 and 4 that the profile's SlipMax lists.
  ASSERT_EQ(rows[0].Find("presets")->items.size(), 5u);
  EXPECT_EQ(rows[0].Find("presets")->items[2].TextOf("name"), u8"請求書, 月末");
  ExpectRow(rows[2], missing, 3, "cannot be reached");
  EXPECT_EQ(rows[2].Find("presets")->kind, JsonValue::Kind::Null);

  CmdResult csv = RunFleet("list /FORMAT csv", inventory);
  EXPECT_EQ(csv.exitCode, 10u) << csv.err;
  EXPECT_EQ(csv.out.substr(0, csv.out.find("\r\n") + 2),
            "printer,port,model,exit,error,number,state,name,paperPathCode,paperPath\r\n");
  // One line per printer and preset, the printer's columns first.
  EXPECT_NE(csv.out.find(a + ",LPT1:," + m + ",0,,2,current,\"" + u8"請求書, 月末" + "\","), std::string::npos)
      << csv.out;
  EXPECT_NE(csv.out.find(b + ",LPT1:," + m + ",0,,1,current,A,"), std::string::npos) << csv.out;
  EXPECT_NE(csv.out.find(ShiftJisToUtf8(missing) + ",," + m + ",3,"), std::string::npos) << csv.out;

  CmdResult current = RunFleet("current /FORMAT csv", inventory);
  EXPECT_EQ(current.exitCode, 10u);
  EXPECT_NE(current.out.find(b + ",LPT1:," + m + ",0,,1,current,A,"), std::string::npos) << current.out;

  CmdResult text = RunFleet("current", inventory);
  EXPECT_EQ(text.exitCode, 10u);
  EXPECT_EQ(text.out.rfind("Printer ", 0), 0u) << text.out;
  EXPECT_NE(text.out.find(u8"2 請求書, 月末\r\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("the printer cannot be reached (no command channel)\r\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("3 printers: 2 done, 1 failed\r\n"), std::string::npos) << text.out;
  // Redirected, the run writes no progress line; the failures are in the report.
  EXPECT_EQ(text.err, "");

  // All printers well: exit 0. select by number goes to both, once each.
  const std::string good =
      folder_.Write("good.csv", "printer,port,model\n" + a + ",," + m + "\n" + b + ",," + m + "\n");
  CmdResult select = RunFleet("select /N 1 /YES /FORMAT json", good);
  EXPECT_EQ(select.exitCode, 0u) << select.err;
  rows = Rows(select);
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_NE(rows[0].Find("selected"), nullptr);
  EXPECT_EQ(rows[0].Find("selected")->TextOf("number"), "1");
  EXPECT_EQ(SelectLog(0), SelectFrame(1));
  EXPECT_EQ(SelectLog(1), SelectFrame(1));
}

TEST_F(FleetTest, ABadInventorySendsNothing) {
  Serve({std::string(kChannels) + "preset 1 name=\"A\" state=1\n"});
  const std::string a = ShiftJisToUtf8(names_[0]);
  struct Case {
    std::string text;
    const char* line;
  } cases[] = {
      {"printer,port,model\n" + a + ",,M\nsecond,,\n", "line 3: the model is empty"},
      {"printer,port,model\n" + a + ",,M\n" + a + ",,M\n", "line 3: printer"},
      {"printer,port\n" + a + ",\n", "line 1: the first line must be the header"},
      {"printer,port,model\n\"" + a + ",,M\n", "line 2: a quote is not closed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string file = folder_.Write("bad.csv", c.text);
    CmdResult result = RunFleet("select /N 1 /YES", file);
    EXPECT_EQ(result.exitCode, 1u);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("bad.csv"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(c.line), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("\r\n"), result.err.size() - 2) << result.err;
  }
  CmdResult none = RunFleet("list", folder_.PathOf("no such file.csv"));
  EXPECT_EQ(none.exitCode, 1u);
  EXPECT_NE(none.err.find("cannot be read"), std::string::npos) << none.err;
  EXPECT_EQ(CommandLog(0), "");
  EXPECT_EQ(SelectLog(0), "");
}

TEST_F(FleetTest, TimeoutEndsThePrintersStillRunningWithEight) {
  Serve({std::string(kChannels) + "preset 1 name=\"A\" state=1\n",
         std::string(kChannels) + "preset 1 name=\"B\" state=1\nfault silent\n",
         std::string(kChannels) + "preset 1 name=\"C\" state=1\n"});
  const std::string inventory = WriteInventory();
  // The quick printers' children must end well inside it, also where the CPU is emulated and
  // another test runs beside this one (their runs were seen to take over 7 s there).
  const std::string seconds = std::to_string(ScaledSeconds(8));
  const ULONGLONG start = ::GetTickCount64();
  CmdResult result = RunFleet("list /FORMAT json /TIMEOUT " + seconds, inventory);
  const ULONGLONG took = ::GetTickCount64() - start;
  ASSERT_TRUE(result.ended);
  EXPECT_EQ(result.exitCode, 8u) << result.err;
  // A hang check, not a performance check: the printer's library would wait 5 s per receive,
  // 12 times.
  EXPECT_LT(took, static_cast<ULONGLONG>(ScaledTimeoutMs(30000)));
  std::vector<JsonValue> rows = Rows(result);
  ASSERT_EQ(rows.size(), 3u);
  ExpectRow(rows[0], names_[0], 0, "");
  ExpectRow(rows[1], names_[1], 8, "timed out");
  ExpectRow(rows[2], names_[2], 0, "");
  EXPECT_NE(result.err.find("timed out after " + seconds + " s"), std::string::npos) << result.err;
}

TEST_F(FleetTest, CtrlCStopsTheFleetAndLeavesNoChild) {
  // Slow printers: the fleet is still at its first two when the Ctrl+C comes.
  std::vector<std::string> bodies(6, std::string(kChannels) +
                                         "preset 1 name=\"A\"\npreset 2 name=\"B\" state=1\n"
                                         "preset 3 name=\"C\"\npreset 4 name=\"D\"\n");
  Serve(bodies, {"--fault", "delay-ms=" + std::to_string(ScaledTimeoutMs(1500))});
  const std::string inventory = WriteInventory();
  char temp[MAX_PATH];
  ::GetTempPathA(MAX_PATH, temp);
  const std::string trace = std::string(temp) + UniqueName("fleet-trace") + ".log";
  CmdProcess command;
  ASSERT_TRUE(command.Start(
      "select /N 1 /YES /FORMAT json /PARALLEL 2 /TRACE \"" + trace + "\" /INVENTORY \"" + inventory + "\"", true));
  // Both first printers have had their first request.
  ASSERT_TRUE(WaitUntil([&] { return (!CommandLog(0).empty() && !CommandLog(1).empty()) || command.HasEnded(); },
                        kRunTimeoutMs));
  ASSERT_FALSE(command.HasEnded());
  ASSERT_TRUE(command.SendCtrlC()) << ::GetLastError();
  CmdResult result = command.Finish(kRunTimeoutMs);
  ASSERT_TRUE(result.ended);
  EXPECT_EQ(result.exitCode, 130u) << result.err << ReadWholeFile(trace);
  // The printers' runs ended before the fleet did.
  EXPECT_TRUE(LiveChildrenOf(command.Id(), L"TrellumCmd.exe").empty());
  std::vector<JsonValue> rows = Rows(result);
  ASSERT_EQ(rows.size(), 6u) << result.out;
  for (size_t i = 0; i < 2; ++i) ExpectRow(rows[i], names_[i], 130, "cancelled");
  for (size_t i = 2; i < 6; ++i) {
    ExpectRow(rows[i], names_[i], 130, "cancelled before the run started");
    // Nothing was sent to a printer after the Ctrl+C.
    EXPECT_EQ(CommandLog(static_cast<int>(i)), "");
  }
  for (int i = 0; i < 6; ++i) EXPECT_EQ(SelectLog(i), "") << i;
  // Every printer's slot is free again.
  for (const std::string& name : names_) {
    InstList slot(ShiftJisToUtf8(name).c_str(), nullptr);
    EXPECT_TRUE(slot.IsRegistered()) << name;
  }
  ::DeleteFileA(trace.c_str());
}

// A fleet select whose printers' library hangs in its release after the select was sent and
// accepted, ended by the time-out or by a second Ctrl+C: each row keeps what its printer's run
// knew (0, or 5 when it cannot be known), never 8 or 130, which would say that nothing was sent.
TEST_F(FleetTest, WhenTheFleetEndsEachRowKeepsWhatItsPrinterDid) {
  Serve(std::vector<std::string>(3, std::string(kChannels) + "preset 1 name=\"A\" state=1\npreset 2 name=\"B\"\n"));
  const std::string inventory = WriteInventory();
  EnvironmentSetting hang("ZQAPI_RELEASE_DELAY_MS", "600000");
  char temp[MAX_PATH];
  ::GetTempPathA(MAX_PATH, temp);
  struct Case {
    bool ctrlC;
    int preset;  // each case its own frame, to tell its selects from the other's
    DWORD exitCode;
  } cases[] = {{false, 2, 0}, {true, 1, 130}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ctrlC ? "a second Ctrl+C" : "the time-out");
    const std::string trace = std::string(temp) + UniqueName("fleet-trace") + ".log";
    const int bound = ScaledSeconds(c.ctrlC ? 60 : 6);
    CmdProcess command;
    ASSERT_TRUE(command.Start("select /N " + std::to_string(c.preset) + " /YES /FORMAT json /TIMEOUT " +
                                  std::to_string(bound) + " /TRACE \"" + trace + "\" /INVENTORY \"" + inventory + "\"",
                              true));
    const auto allSent = [&] {
      for (int i = 0; i < 3; ++i) {
        if (SelectLog(i).find(SelectFrame(c.preset)) == std::string::npos) return false;
      }
      return true;
    };
    ASSERT_TRUE(WaitUntil([&] { return allSent() || command.HasEnded(); }, kRunTimeoutMs));
    const ULONGLONG sent = ::GetTickCount64();
    if (c.ctrlC) {
      ASSERT_FALSE(command.HasEnded());
      ASSERT_TRUE(command.SendCtrlC()) << ::GetLastError();
      ASSERT_TRUE(
          WaitUntil([&] { return ReadWholeFile(trace).find("the fleet starts no more printers") != std::string::npos; },
                    kRunTimeoutMs));
      ASSERT_TRUE(command.SendCtrlC()) << ::GetLastError();
    }
    CmdResult result = command.Finish(kRunTimeoutMs);
    ASSERT_TRUE(result.ended);
    // At the time-out the run's code is 8 when its bound came before the last printer's end.
    EXPECT_TRUE(result.exitCode == c.exitCode || (!c.ctrlC && result.exitCode == 8u))
        << result.exitCode << result.err << ReadWholeFile(trace);
    // Within the bound and its end, also though every printer's library hangs.
    EXPECT_LT(::GetTickCount64() - sent, static_cast<ULONGLONG>(bound + ScaledSeconds(4)) * 1000);
    EXPECT_TRUE(LiveChildrenOf(command.Id(), L"TrellumCmd.exe").empty());
    std::vector<JsonValue> rows = Rows(result);
    ASSERT_EQ(rows.size(), 3u) << result.out;
    for (size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      const std::string code = rows[i].TextOf("exit");
      EXPECT_TRUE(code == "0" || code == "5") << code << ": " << rows[i].TextOf("error");
    }
    ::DeleteFileA(trace.c_str());
  }
}

// A printer's run that crashes ends at once, without the system's error dialog, and is a failed
// row; the others go on, and the run ends without a time bound of its own.
TEST_F(FleetTest, AChildThatCrashesIsAFailedRow) {
  const std::string body = std::string(kChannels) + "preset 1 name=\"A\" state=1\npreset 2 name=\"B\"\n";
  Serve({body, body}, {}, "Crash");
  const std::string inventory = WriteInventory();
  EnvironmentSetting crash("ZQAPI_CRASH_PRINTER", names_[0].c_str());
  const ULONGLONG start = ::GetTickCount64();
  CmdResult result = RunFleet("select /N 2 /YES /FORMAT json", inventory);
  ASSERT_TRUE(result.ended);
  EXPECT_LT(::GetTickCount64() - start, static_cast<ULONGLONG>(ScaledTimeoutMs(20000)));
  EXPECT_EQ(result.exitCode, 10u) << result.err;
  std::vector<JsonValue> rows = Rows(result);
  ASSERT_EQ(rows.size(), 2u) << result.out;
  EXPECT_EQ(rows[0].TextOf("exit"), std::to_string(EXCEPTION_ACCESS_VIOLATION));
  EXPECT_EQ(rows[0].TextOf("error"),
            "the run crashed (exception 0xC0000005); whether the select went out is not known");
  ExpectRow(rows[1], names_[1], 0, "");
  EXPECT_EQ(SelectLog(0), "");
  EXPECT_EQ(SelectLog(1), SelectFrame(2));
}

// An inventory without a printer, and /ALL that finds none of a known model: refused, so that a
// script can tell "every printer is fine" from "there was no printer".
TEST_F(FleetTest, NoPrinterIsNotSuccess) {
  const std::string empty = folder_.Write("empty.csv", "# floor 4, not yet set up\r\nprinter,port,model\r\n");
  struct Case {
    std::string where;
    const char* line;
  } cases[] = {
      {"/INVENTORY \"" + empty + "\"", "lists no printer; nothing was done"},
      {"/ALL", "no printer of this machine has a model of the profile store"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    CmdResult result = RunCmd("ensure /N 1 /YES /FORMAT json " + c.where, kRunTimeoutMs);
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.exitCode, 13u) << result.err << result.out;
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(c.line), std::string::npos) << result.err;
  }
}

// The printer list is read inside the run's bound, and Ctrl+C holds while it is read: a list that
// never comes (a spooler or a share that does not answer) ends the run with 8 at its bound, a
// Ctrl+C with 130 at once, and no printer's run is started.
TEST(FleetPrinterList, TheBoundAndCtrlCHoldWhileTheListIsRead) {
  struct Case {
    bool ctrlC;
    int timeoutSeconds;
    int exitCode;
  } cases[] = {{false, 1, 8}, {true, 0, 130}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exitCode);
    CmdArguments args;
    args.verb = CmdVerb::Select;
    args.yes = true;
    args.timeoutSeconds = c.timeoutSeconds;
    args.allPrinters = true;
    console::OutputStream out(STD_OUTPUT_HANDLE);
    console::OutputStream err(STD_ERROR_HANDLE);
    ConsoleLine errLine(err);
    platform::TraceLog trace;
    platform::Handle release(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(release);
    // The hung list's thread keeps only the handle's value: it ends with the test's end at the latest.
    const HANDLE hung = release.get();
    std::atomic<bool> started{false};
    PrinterListRead list([hung, &started](std::vector<FleetPrinter>& printers, std::string&) {
      started = true;
      ::WaitForSingleObject(hung, INFINITE);
      printers.push_back({"never", "", "never"});
      return 0;
    });
    const ULONGLONG start = ::GetTickCount64();
    FleetRun fleet(args, start, out, errLine, trace);
    platform::Thread breaker;
    std::atomic<bool> brokeWhileReading{false};
    if (c.ctrlC) {
      // The Ctrl+C comes once the list's reading has begun.
      breaker.Start([&fleet, &started, &brokeWhileReading] {
        brokeWhileReading = WaitUntil([&] { return started.load(); }, ScaledTimeoutMs(3000));
        fleet.OnBreak();
        return DWORD{0};
      });
    }
    EXPECT_EQ(fleet.Run(list), c.exitCode);
    const ULONGLONG took = ::GetTickCount64() - start;
    breaker.Wait();
    EXPECT_TRUE(started);
    if (c.ctrlC) {
      EXPECT_TRUE(brokeWhileReading);
    } else {
      EXPECT_GE(took, 1000u);
    }
    EXPECT_LT(took, static_cast<ULONGLONG>(ScaledTimeoutMs(3000)));
    ::SetEvent(release.get());
  }
}

// The question of a fleet's select, on a console: its line is ended before the program's last
// line; the fleet's time bound and Ctrl+C end the program there, and nothing is selected.
TEST_F(FleetTest, AtTheQuestionTheBoundAndCtrlCEndTheRun) {
  Serve({std::string(kChannels) + "preset 1 name=\"A\"\npreset 2 name=\"B\" state=1\n",
         std::string(kChannels) + "preset 1 name=\"A\"\n"});
  const std::string inventory = WriteInventory();
  const int bound = ScaledSeconds(3);
  struct Case {
    bool ctrlC;
    DWORD exitCode;
    std::wstring line;
  } cases[] = {
      {false, 8, L"TrellumCmd: timed out after " + std::to_wstring(bound) + L" s; nothing was selected"},
      {true, 130, L"TrellumCmd: cancelled; nothing was selected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exitCode);
    CmdProcess command;
    ASSERT_TRUE(
        command.StartOnConsole("select /N 1 /TIMEOUT " + std::to_string(bound) + " /INVENTORY \"" + inventory + "\""));
    ASSERT_TRUE(WaitUntil([&] { return command.HoldConsole() || command.HasEnded(); }, kRunTimeoutMs));
    ASSERT_TRUE(WaitUntil(
        [&] { return command.ConsoleScreen().find(L"printers? [y/N]") != std::wstring::npos || command.HasEnded(); },
        kRunTimeoutMs));
    ASSERT_FALSE(command.HasEnded()) << platform::Utf8(command.ConsoleScreen());
    if (c.ctrlC) {
      ASSERT_TRUE(command.SendCtrlC()) << ::GetLastError();
    }
    CmdResult result = command.Finish(kRunTimeoutMs);
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.exitCode, c.exitCode);
    const std::wstring screen = command.ConsoleScreen();
    const size_t line = screen.find(c.line);
    ASSERT_NE(line, std::wstring::npos) << platform::Utf8(screen);
    EXPECT_EQ(screen[line - 1], L'\n') << platform::Utf8(screen);
    EXPECT_LT(screen.find(L"[y/N]"), line);
    EXPECT_TRUE(LiveChildrenOf(command.Id(), L"TrellumCmd.exe").empty());
  }
  EXPECT_EQ(SelectLog(0), "");
  EXPECT_EQ(SelectLog(1), "");
}

TEST_F(FleetTest, AChildThatIsKilledIsAFailedRowWithItsCode) {
  Serve({std::string(kChannels) +
             "preset 1 name=\"A\" state=1\npreset 2 name=\"B\"\npreset 3 name=\"C\"\n"
             "fault delay-ms=" +
             std::to_string(ScaledTimeoutMs(3000)) + "\n",
         std::string(kChannels) + "preset 1 name=\"A\" state=1\n"});
  const std::string inventory = WriteInventory();
  CmdProcess command;
  ASSERT_TRUE(command.Start("list /FORMAT json /PARALLEL 1 /INVENTORY \"" + inventory + "\""));
  // The first printer's run is loading: end it from outside, as a crash would.
  ASSERT_TRUE(WaitUntil([&] { return !CommandLog(0).empty() || command.HasEnded(); }, kRunTimeoutMs));
  const std::vector<DWORD> children = LiveChildrenOf(command.Id(), L"TrellumCmd.exe");
  ASSERT_EQ(children.size(), 1u);
  platform::Handle child(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, children.front()));
  ASSERT_TRUE(child);
  ASSERT_TRUE(::TerminateProcess(child.get(), 0xDEAD));
  CmdResult result = command.Finish(kRunTimeoutMs);
  ASSERT_TRUE(result.ended);
  EXPECT_EQ(result.exitCode, 10u) << result.err;
  std::vector<JsonValue> rows = Rows(result);
  ASSERT_EQ(rows.size(), 2u) << result.out;
  ExpectRow(rows[0], names_[0], 0xDEAD, "the run ended with exit code 57005 and no line");
  // The fleet went on with the next printer.
  ExpectRow(rows[1], names_[1], 0, "");
}

TEST_F(FleetTest, APresetByNameForOnePrinter) {
  Serve({std::string(kChannels) + "preset 1 name=\"" + kSlip +
         "\"\npreset 2 name=\"Twin\"\npreset 3 name=\"twin\"\n"
         "preset 4 name=\"X\" state=1\n"});
  const std::string one = "/P \"" + names_[0] + "\" /M \"" + profile_.model() + "\" ";
  CmdResult twin = RunCmd("select " + one + "/NAME Twin /YES", kRunTimeoutMs);
  EXPECT_EQ(twin.exitCode, 6u);
  EXPECT_NE(twin.err.find("2 presets are named \"Twin\" (2, 3); nothing was selected"), std::string::npos) << twin.err;
  CmdResult missing = RunCmd("ensure " + one + "/NAME Nowhere /YES", kRunTimeoutMs);
  EXPECT_EQ(missing.exitCode, 6u);
  EXPECT_NE(missing.err.find("no preset is named \"Nowhere\""), std::string::npos) << missing.err;
  // ensure asks before it acts: not confirmed without a console.
  CmdResult unasked = RunCmd("ensure " + one + "/NAME " + kSlip, kRunTimeoutMs);
  EXPECT_EQ(unasked.exitCode, 1u);
  EXPECT_EQ(SelectLog(0), "");

  CmdResult ensure = RunCmd("ensure " + one + "/NAME " + kSlip + " /YES", kRunTimeoutMs);
  EXPECT_EQ(ensure.exitCode, 0u) << ensure.err;
  EXPECT_NE(ensure.out.find(u8"Preset 1 月末伝票: the select command was sent to"), std::string::npos) << ensure.out;
  CmdResult again = RunCmd("ensure " + one + "/NAME " + kSlip + " /YES /FORMAT json", kRunTimeoutMs);
  EXPECT_EQ(again.exitCode, 0u) << again.err;
  EXPECT_NE(again.out.find("\"changed\": false"), std::string::npos) << again.out;
  EXPECT_EQ(SelectLog(0), SelectFrame(1));
}

// The CSV report of current is the floor's state to put back: snapshot, switch, restore, and a
// second restore that sends nothing. A printer that failed in the snapshot is a failed row of its
// own; a preset renamed since the snapshot is refused and nothing is sent to it.
TEST_F(FleetTest, SnapshotThenRestorePutsEveryPrinterBack) {
  const std::string bodies[] = {
      std::string(kChannels) + "preset 1 name=\"請求書, 月末\" state=1\npreset 2 name=\"" + kSlip + "\"\n",
      std::string(kChannels) + "preset 1 name=\"" + kSlip + "\"\npreset 3 name=\"納品書\" state=1\n",
  };
  Serve({bodies[0], bodies[1]});
  const std::string unreachable = UniqueName("届かない");
  const std::string inventory = WriteInventory({unreachable});
  const std::string switchTo = std::string("ensure /NAME ") + kSlip + " /YES /FORMAT json";

  CmdResult snapshot = RunFleet("current /FORMAT csv", inventory);
  EXPECT_EQ(snapshot.exitCode, 10u) << snapshot.err;
  const std::string before = folder_.Write("before.csv", snapshot.out);
  EXPECT_EQ(RunFleet(switchTo, inventory).exitCode, 10u);
  ASSERT_EQ(SelectLog(0), SelectFrame(2));
  ASSERT_EQ(SelectLog(1), SelectFrame(1));

  // Each printer's own preset back; the unreachable one has no state to put back.
  const std::string restore = "ensure /YES /FORMAT json";
  CmdResult first = RunFleet(restore, before);
  EXPECT_EQ(first.exitCode, 10u) << first.err;
  std::vector<JsonValue> rows = Rows(first);
  ASSERT_EQ(rows.size(), 3u) << first.out;
  const char* names[] = {u8"請求書, 月末", u8"納品書"};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    ExpectRow(rows[i], names_[i], 0, "");
    EXPECT_TRUE(Changed(rows[i]));
    ASSERT_NE(rows[i].Find("after"), nullptr);
    EXPECT_EQ(rows[i].Find("after")->TextOf("name"), names[i]);
  }
  ExpectRow(rows[2], unreachable, 6,
            "no preset to put back: the inventory's row is of a run that failed (exit code 3)");
  EXPECT_EQ(SelectLog(0), SelectFrame(2) + SelectFrame(1));
  EXPECT_EQ(SelectLog(1), SelectFrame(1) + SelectFrame(3));

  // Again: every printer is as it was; nothing is sent.
  CmdResult second = RunFleet(restore, before);
  EXPECT_EQ(second.exitCode, 10u) << second.err;
  rows = Rows(second);
  ASSERT_EQ(rows.size(), 3u) << second.out;
  for (size_t i = 0; i < 2; ++i) {
    ExpectRow(rows[i], names_[i], 0, "");
    EXPECT_FALSE(Changed(rows[i]));
  }
  EXPECT_EQ(SelectLog(0), SelectFrame(2) + SelectFrame(1));
  EXPECT_EQ(SelectLog(1), SelectFrame(1) + SelectFrame(3));

  // Switched again, and printer 1's preset 3 renamed meanwhile: its restore is refused unsent.
  EXPECT_EQ(RunFleet(switchTo, inventory).exitCode, 10u);
  std::string renamed = bodies[1];
  renamed.replace(renamed.find("納品書"), std::string("納品書").size(), "出荷伝票");
  ASSERT_NE(
      0, emulator_.start({"printer \"" + names_[0] + "\"\n" + bodies[0], "printer \"" + names_[1] + "\"\n" + renamed}))
      << emulator_.lastError();
  const std::string logOf1 = SelectLog(1);
  CmdResult third = RunFleet(restore, before);
  EXPECT_EQ(third.exitCode, 10u) << third.err;
  rows = Rows(third);
  ASSERT_EQ(rows.size(), 3u) << third.out;
  ExpectRow(rows[0], names_[0], 0, "");
  EXPECT_TRUE(Changed(rows[0]));
  ExpectRow(rows[1], names_[1], 6, u8"preset 3 is named \"出荷伝票\" now, not \"納品書\"; nothing was selected");
  EXPECT_EQ(SelectLog(1), logOf1);
  EXPECT_EQ(logOf1, SelectFrame(1) + SelectFrame(3) + SelectFrame(1));

  // A command's preset and the file's are two answers: refused before anything is sent.
  CmdResult both = RunFleet("ensure /N 1 /YES", before);
  EXPECT_EQ(both.exitCode, 1u);
  EXPECT_NE(both.err.find("give no /N or /NAME"), std::string::npos) << both.err;
  EXPECT_EQ(SelectLog(1), logOf1);
}

// The fleet on any system code page; run again on a Western one (code page 1252).
class FleetAnyCodePage : public FleetTest {};

// The inventory and the preset's name are characters (UTF-8) and reach each printer's run whole;
// a printer name that the system code page cannot hold is that printer's failure alone.
TEST_F(FleetAnyCodePage, NamesReachEachPrintersRunWhole) {
  if (const char* expected = std::getenv("TRELLUM_EXPECT_CODE_PAGE")) {
    ASSERT_EQ(static_cast<UINT>(std::atoi(expected)), ::GetACP());
  }
  const std::string body =
      std::string(kChannels) + "preset 1 name=\"請求書\" state=1\npreset 2 name=\"" + kSlip + "\"\n";
  Serve({body, body}, {}, "Floor Printer");
  const std::string japanese = UniqueName("経理プリンタ");  // served by no one
  const std::string inventory = WriteInventory({japanese});
  CmdResult result = RunFleet(std::string("ensure /NAME ") + kSlip + " /YES /FORMAT json", inventory);
  ASSERT_TRUE(result.ended);
  EXPECT_EQ(result.exitCode, 10u) << result.err;
  std::vector<JsonValue> rows = Rows(result);
  ASSERT_EQ(rows.size(), 3u) << result.out;
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    ExpectRow(rows[i], names_[i], 0, "");
    EXPECT_TRUE(Changed(rows[i]));
    ASSERT_NE(rows[i].Find("before"), nullptr);
    EXPECT_EQ(rows[i].Find("before")->TextOf("name"), u8"請求書");
    ASSERT_NE(rows[i].Find("after"), nullptr);
    EXPECT_EQ(rows[i].Find("after")->TextOf("name"), u8"月末伝票");
    EXPECT_EQ(SelectLog(static_cast<int>(i)), SelectFrame(2));
  }
  // Not served: unreachable on a Japanese system; on any other, refused before the library is asked.
  ExpectRow(rows[2], japanese, 3,
            ::GetACP() == 932 ? "cannot be reached" : "no form in the system code page " + std::to_string(::GetACP()));
}

// A printer installed in the prefix, as the spooler's registry holds it; removed at the end.
class InstalledPrinterEntry {
 public:
  InstalledPrinterEntry(const std::string& name, const std::string& port, const std::string& driver)
      : key_(std::string(kPrinters) + "\\" + name) {
    platform::RegKey key;
    if (key.Create(HKEY_LOCAL_MACHINE, platform::FromCodePage(key_, 932).c_str(), KEY_SET_VALUE) != ERROR_SUCCESS) {
      return;
    }
    for (const auto& [value, text] :
         {std::pair<const char*, std::string>{"Name", name}, {"Port", port}, {"Printer Driver", driver}}) {
      const std::wstring wide = platform::Wide(platform::FromCodePage(text, 932));
      ::RegSetValueExW(key.get(), platform::Wide(value).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                       static_cast<DWORD>((wide.size() + 1) * 2));
    }
    DWORD attributes = PRINTER_ATTRIBUTE_LOCAL;
    key.SetValue("Attributes", REG_DWORD, &attributes, sizeof attributes);
  }
  ~InstalledPrinterEntry() {
    ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, platform::Wide(platform::FromCodePage(key_, 932)).c_str());
  }
  InstalledPrinterEntry(const InstalledPrinterEntry&) = delete;
  InstalledPrinterEntry& operator=(const InstalledPrinterEntry&) = delete;

 private:
  static constexpr const char* kPrinters = "System\\CurrentControlSet\\Control\\Print\\Printers";
  std::string key_;
};

// True when the system's printer list names the printer (code page 932).
bool SystemListsPrinter(const std::string& name) {
  DWORD needed = 0;
  DWORD count = 0;
  ::EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 2, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  if (needed == 0 || !::EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 2, buffer.data(), needed,
                                      &needed, &count)) {
    return false;
  }
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) {
    if (info[i].pPrinterName && platform::Utf8(info[i].pPrinterName) == ShiftJisToUtf8(name)) return true;
  }
  return false;
}

TEST_F(FleetTest, AllTakesTheMachinesPrintersOfAKnownModel) {
  Serve({std::string(kChannels) + "preset 1 name=\"A\" state=1\n",
         std::string(kChannels) + "preset 2 name=\"B\" state=1\n"});
  const std::string other = UniqueName("別の機種");
  InstalledPrinterEntry first(names_[0], "LPT1:", profile_.model());
  InstalledPrinterEntry second(names_[1], "LPT2:", profile_.model());
  InstalledPrinterEntry unknown(other, "LPT3:", "Generic Text Only");
  if (!SystemListsPrinter(names_[0])) {
    // Which printers /ALL takes from such a list is proven natively (ChooseKnownPrinters).
    GTEST_SKIP() << "this Wine lists no printer added to the spooler's registry";
  }
  CmdResult result = RunCmd("current /ALL /FORMAT json", kRunTimeoutMs);
  JsonValue report;
  ASSERT_TRUE(ParseJson(result.out, report)) << result.out << result.err;
  std::vector<const JsonValue*> ours;
  for (const JsonValue& row : report.items) {
    if (row.TextOf("model") == profile_.model()) ours.push_back(&row);
    EXPECT_NE(row.TextOf("printer"), ShiftJisToUtf8(other));
  }
  ASSERT_EQ(ours.size(), 2u) << result.out;
  const char* ports[] = {"LPT1:", "LPT2:"};
  for (size_t i = 0; i < 2; ++i) {
    ExpectRow(*ours[i], names_[i], 0, "");
    EXPECT_EQ(ours[i]->TextOf("port"), ports[i]);
  }
}

}  // namespace
