// Any system code page: the printer's Shift-JIS names, the profile's labels and the driver
// library's paper path names reach the dialog, its message boxes and TrellumCmd's output as
// the same characters whether Windows runs with code page 932 or 1252. ctest runs these tests
// twice: with the Japanese code page like every test, and as test_e2e_cp1252 under a Western
// one (TRELLUM_EXPECT_CODE_PAGE says which the run must have).
#include <windows.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "CmdProcess.h"
#include "EndToEnd.h"
#include "RemoteListView.h"
#include "UiDriver.h"

namespace {

// Two presets with Japanese names, one of them in half-width katakana; a profile label and
// paper paths from the demo driver library ("手差し" is its string 105). No channel of type 1:
// Save ends in the program's own failure box.
const char* const kPrinterLines =
    "channel 0x10010003 1\n"
    "preset 1 name=\"ソフト表\" path=5 state=1\n"
    "preset 2 name=\"ｾｲｷｭｳ\" path=1 state=2\n";
const char* const kProfileLines =
    "SlipMax=2\r\n"
    "PrnDll=\"TrellumDemoDriver.dll\"\r\n"
    "PaperPath0001=101\r\n"
    "PaperPath0005=105\r\n"
    "Preset2=\"半角\"\r\n";

class AnyCodePage : public EndToEndTest {
 protected:
  // A printer name every code page has, so that the channel library can be given it.
  void Serve() { ServePrinter(kPrinterLines, kProfileLines, {}, UniqueName("CodePage Printer")); }

  std::string Args(const std::string& verb, const std::string& extra) const {
    return verb + " /P \"" + printer_ + "\" /M \"" + profile_->model() + "\" " + extra;
  }
};

// The run has the code page it was started for: a test entry meant for code page 1252 that ran
// under 932 would prove nothing.
TEST_F(AnyCodePage, RunsUnderTheCodePageAskedFor) {
  const char* expected = std::getenv("TRELLUM_EXPECT_CODE_PAGE");
  const UINT codePage = ::GetACP();
  std::cout << "system code page " << codePage << "\n";
  if (expected) {
    EXPECT_EQ(static_cast<UINT>(std::atoi(expected)), codePage);
  }
}

TEST_F(AnyCodePage, DialogRowsAndMessageBoxesShowTheJapaneseNames) {
  Serve();
  ASSERT_TRUE(StartProgram());
  HWND dialog = WaitForDialog();
  ASSERT_NE(nullptr, dialog);
  RemoteListView list(::GetDlgItem(dialog, kListId));
  ASSERT_TRUE(list.IsUsable());
  ASSERT_EQ(3, list.Count());
  EXPECT_EQ("0 [通常]", list.Text(0, 0));
  EXPECT_EQ("1 ソフト表", list.Text(1, 0));
  EXPECT_EQ("手差し", list.Text(1, 1));
  EXPECT_EQ("半角 ｾｲｷｭｳ", list.Text(2, 0));
  EXPECT_EQ("前トラクタ", list.Text(2, 1));
  EXPECT_EQ(kChosen, list.StateImage(1));
  EXPECT_EQ(printer_, TextOf(::GetDlgItem(dialog, 1001)));

  // The confirmation names the chosen row; the select command then fails (no channel 1) and
  // the program's own box says so, with the program's title as its caption.
  PostClick(::GetDlgItem(dialog, kSaveId));
  HWND box = program_.WaitForWindow(shown::kConfirmCaption, kWindowTimeoutMs);
  ASSERT_NE(nullptr, box);
  EXPECT_EQ(shown::Confirmation("1 ソフト表"), MessageBoxText(box));
  PostClick(::GetDlgItem(box, IDOK));
  HWND failure = program_.WaitForWindow(shown::kProgramTitle, kWindowTimeoutMs);
  ASSERT_NE(nullptr, failure);
  EXPECT_EQ(shown::kSelectFailed, MessageBoxText(failure));
  PostClick(::GetDlgItem(failure, IDOK));
  EXPECT_TRUE(program_.WaitForExit(kWindowTimeoutMs));
}

TEST_F(AnyCodePage, TrellumCmdListsTheJapaneseNamesInUtf8) {
  Serve();
  struct Case {
    const char* format;
    const char* expected;
  } cases[] = {
      {"json",
       u8"[\r\n"
       u8"  {\"number\": 0, \"name\": \"[通常]\", \"state\": \"available\", \"paperPathCode\": null, \"paperPath\": "
       u8"\"\"},\r\n"
       u8"  {\"number\": 1, \"name\": \"ソフト表\", \"state\": \"current\", \"paperPathCode\": 5, \"paperPath\": "
       u8"\"手差し\"},\r\n"
       u8"  {\"number\": 2, \"name\": \"ｾｲｷｭｳ\", \"state\": \"available\", \"paperPathCode\": 1, \"paperPath\": "
       u8"\"前トラクタ\"}\r\n"
       u8"]\r\n"},
      {"csv",
       u8"number,state,name,paperPathCode,paperPath\r\n"
       u8"0,available,[通常],,\r\n"
       u8"1,current,ソフト表,5,手差し\r\n"
       u8"2,available,ｾｲｷｭｳ,1,前トラクタ\r\n"},
      // Half-width katakana take one column each.
      {"text",
       u8"No.  State      Name        Paper feed path\r\n"
       u8"  0  available  0 [通常]\r\n"
       u8"  1  current    1 ソフト表  手差し\r\n"
       u8"  2  available  半角 ｾｲｷｭｳ  前トラクタ\r\n"},
  };
  for (const Case& c : cases) {
    CmdResult result = RunCmd(Args("list", std::string("/FORMAT ") + c.format), kWindowTimeoutMs);
    ASSERT_TRUE(result.ended) << c.format;
    EXPECT_EQ(0u, result.exitCode) << c.format << ": " << result.err;
    EXPECT_EQ(c.expected, result.out) << c.format;
  }
}

// The channel library takes the printer name in the system code page. A name that code page
// cannot hold is refused, never handed over in a best-fit form that could name another printer.
TEST_F(AnyCodePage, APrinterNameIsUsableOnlyWhereTheSystemCodePageHoldsIt) {
  ServePrinter(kPrinterLines, kProfileLines, {}, UniqueName("コードページ試験機"));
  const bool holdsKatakana = ::GetACP() == 932;
  CmdResult result = RunCmd(Args("list", "/FORMAT csv"), kWindowTimeoutMs);
  ASSERT_TRUE(result.ended);
  if (holdsKatakana) {
    EXPECT_EQ(0u, result.exitCode) << result.err;
    EXPECT_NE(std::string::npos, result.out.find(u8"ソフト表")) << result.out;
  } else {
    EXPECT_EQ(3u, result.exitCode);
    EXPECT_EQ("", result.out);
    // The message names the printer as characters (UTF-8) and the reason.
    EXPECT_NE(std::string::npos, result.err.find(ShiftJisToUtf8(printer_))) << result.err;
    EXPECT_NE(std::string::npos, result.err.find("no form in the system code page " + std::to_string(::GetACP())))
        << result.err;
  }

  ASSERT_TRUE(StartProgram());
  if (holdsKatakana) {
    HWND dialog = WaitForDialog();
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(printer_, TextOf(::GetDlgItem(dialog, 1001)));
    ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(program_.WaitForExit(kWindowTimeoutMs));
  } else {
    // Refused at start-up like any printer that cannot be reached: silently.
    EXPECT_TRUE(program_.EndsUnseen(kWindowTimeoutMs));
  }
}

}  // namespace
