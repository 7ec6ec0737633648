// Start-up of the real program end to end: refusals without any window, a failed load, and a
// second copy for a printer that one copy serves already.
#include <windows.h>
#include <gtest/gtest.h>

#include "EndToEnd.h"
#include "ServedPipe.h"
#include "UiDriver.h"

namespace {

constexpr DWORD kRunTimeoutMs = 30000;

const char* const kTwoPresets =
    "channel 0x10010003 1\n"
    "channel 0x10000003 1\n"
    "channel 1 1\n"
    "preset 1 name=\"納品書\" path=1 state=1\n"
    "preset 2 name=\"請求書\" path=3 state=2\n";

using StartUpTest = EndToEndTest;

TEST_F(StartUpTest, ARefusedCommandLineEndsWithoutAnyWindow) {
  for (const char* arguments : {"", "/P \"E2E\" /O \"LPT1:\"", "/P \"E2E\" /O \"LPT1:\" /M \"x\" /Q"}) {
    SCOPED_TRACE(arguments);
    TrellumProcess program(BuiltTrellumExe());
    ASSERT_TRUE(program.Start(arguments));
    EXPECT_TRUE(program.EndsUnseen(kRunTimeoutMs));
    EXPECT_EQ(0u, program.ExitCode());
  }
}

TEST_F(StartUpTest, AResponseFileThatNamesAPipeIsRefusedBeforeItIsConnectedTo) {
  ServedPipe pipe("trellum-response-test");
  ASSERT_TRUE(pipe.IsServed());
  for (const char* path : {"\\\\localhost\\pipe\\trellum-response-test", "\\\\.\\pipe\\trellum-response-test"}) {
    SCOPED_TRACE(path);
    TrellumProcess program(BuiltTrellumExe());
    ASSERT_TRUE(program.Start(std::string("/F \"") + path + "\""));
    EXPECT_TRUE(program.EndsUnseen(kRunTimeoutMs));
  }
  // A server behind the name never heard of the program.
  EXPECT_FALSE(pipe.WasConnected());
}

TEST_F(StartUpTest, AModelWithoutPaperSelectionEndsWithoutAnyWindow) {
  ServePrinter(kTwoPresets, "SlipMax=2\r\nNoTrellumect=1\r\n");
  ASSERT_TRUE(StartProgram());
  EXPECT_TRUE(program_.EndsUnseen(kRunTimeoutMs));
  EXPECT_EQ("", emulator_.readLog(0x10010003));
}

TEST_F(StartUpTest, APrinterWithoutAUsableCommandChannelEndsWithoutAnyWindow) {
  // Both command channels listed with bit 0 clear; the select channel is there, but not asked.
  ServePrinter(
      "channel 0x10010003 0xFFFE\n"
      "channel 0x10000003 0\n"
      "channel 1 1\n"
      "preset 1 name=\"納品書\" path=1 state=1\n",
      "SlipMax=1\r\n");
  ASSERT_TRUE(StartProgram());
  EXPECT_TRUE(program_.EndsUnseen(kRunTimeoutMs));
  for (unsigned long type : {0x10010003ul, 0x10000003ul, 1ul}) EXPECT_EQ("", emulator_.readLog(type)) << type;
}

TEST_F(StartUpTest, AFailedLoadIsReportedAndEndsTheProgramWithoutStoringWidths) {
  WriteStoredWidths(71, 72);
  ServePrinter(kTwoPresets, "SlipMax=2\r\n", {"--fault", "empty-at=2"});
  ASSERT_TRUE(StartProgram());
  HWND failure = program_.WaitForWindow(shown::kProgramTitle, kWindowTimeoutMs);
  ASSERT_NE(nullptr, failure);
  EXPECT_EQ(shown::kLoadFailed, MessageBoxText(failure));
  EXPECT_EQ(nullptr, program_.FindWindowByCaption(shown::kDialogCaption));
  PostClick(::GetDlgItem(failure, IDOK));
  ASSERT_TRUE(program_.WaitForExit(kWindowTimeoutMs));
  EXPECT_EQ((StoredWidths{71, 72}), ReadStoredWidths());
  EXPECT_EQ("", emulator_.readLog(1));
}

// A window of the test's own, to hold the foreground while the second copy starts.
class ForegroundWindow {
 public:
  ForegroundWindow()
      : hwnd_(::CreateWindowExA(0, "STATIC", "e2e", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr, nullptr, nullptr,
                                nullptr)) {
    ::SetForegroundWindow(hwnd_);
  }
  ~ForegroundWindow() { ::DestroyWindow(hwnd_); }
  HWND hwnd() const { return hwnd_; }

 private:
  HWND hwnd_;
};

TEST_F(StartUpTest, ASecondCopyForTheSamePrinterEndsUnseenAndBringsTheFirstToTheFront) {
  ServePrinter(kTwoPresets, "SlipMax=2\r\n", {}, UniqueName("e2e試験機"));
  ASSERT_TRUE(StartProgram());
  HWND first = WaitForDialog();
  ASSERT_NE(nullptr, first);

  ForegroundWindow other;
  ASSERT_EQ(other.hwnd(), ::GetForegroundWindow());
  // The same printer, its name written in other case.
  std::string sameInOtherCase = printer_;
  sameInOtherCase[0] = 'E';
  TrellumProcess second(BuiltTrellumExe());
  ASSERT_TRUE(second.StartFor(sameInOtherCase, "LPT1:", profile_->model()));
  EXPECT_TRUE(second.EndsUnseen(kRunTimeoutMs));
  EXPECT_EQ(0u, second.ExitCode());
  EXPECT_EQ(first, ::GetForegroundWindow());

  // The first copy still serves the printer.
  EXPECT_TRUE(::IsWindowVisible(first));
  PostKey(::GetDlgItem(first, kListId), VK_ESCAPE);
  EXPECT_TRUE(program_.WaitForExit(kWindowTimeoutMs));
}

}  // namespace
