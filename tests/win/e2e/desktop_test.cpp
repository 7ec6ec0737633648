// How the real program behaves on the desktop: where its windows appear, which button is the
// default, and how promptly it ends once its last window has been answered.
#include <windows.h>
#include <gtest/gtest.h>

#include <iostream>

#include "EndToEnd.h"
#include "RemoteListView.h"
#include "UiDriver.h"

namespace {

// Not a measure of speed: a program that is still there after this long waits for something.
constexpr DWORD kExitBoundMs = 10000;
constexpr int kToleranceDx = 2;
constexpr const char* kProgressCaption = "通信中";

const char* const kTwoPresets =
    "channel 0x10010003 1\n"
    "channel 1 1\n"
    "preset 1 name=\"納品書\" path=1 state=1\n"
    "preset 2 name=\"請求書\" path=3 state=2\n";

RECT WorkArea() {
  RECT area = {};
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

// How far the window's centre is from the work area's, in x and y.
POINT OffCentre(HWND window) {
  RECT rect = {};
  ::GetWindowRect(window, &rect);
  RECT area = WorkArea();
  return {(rect.left + rect.right) / 2 - (area.left + area.right) / 2,
          (rect.top + rect.bottom) / 2 - (area.top + area.bottom) / 2};
}

bool IsDefaultButton(HWND button) {
  return (::GetWindowLongA(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

using DesktopTest = EndToEndTest;

TEST_F(DesktopTest, TheProgressWindowAndTheDialogOpenCentredInTheWorkArea) {
  // A slow printer keeps the progress window up long enough to be looked at.
  ServePrinter(kTwoPresets, "SlipMax=2\r\n", {"--fault", "delay-ms=1500"});
  ASSERT_TRUE(StartProgram());
  HWND progress = program_.WaitForWindow(kProgressCaption, kWindowTimeoutMs);
  ASSERT_NE(nullptr, progress);
  POINT off = OffCentre(progress);
  EXPECT_LE(std::abs(off.x), kToleranceDx) << "progress window x";
  EXPECT_LE(std::abs(off.y), kToleranceDx) << "progress window y";

  HWND dialog = WaitForDialog();
  ASSERT_NE(nullptr, dialog);
  off = OffCentre(dialog);
  EXPECT_LE(std::abs(off.x), kToleranceDx) << "dialog x";
  EXPECT_LE(std::abs(off.y), kToleranceDx) << "dialog y";

  PostKey(::GetDlgItem(dialog, kListId), VK_ESCAPE);
  EXPECT_TRUE(program_.WaitForExit(kExitBoundMs));
}

TEST_F(DesktopTest, SaveStaysTheDefaultButtonWhenTheFocusTravelsAndEnterKeepsItsTwoMeanings) {
  ServePrinter(kTwoPresets, "SlipMax=2\r\n");
  ASSERT_TRUE(StartProgram());
  HWND dialog = WaitForDialog();
  ASSERT_NE(nullptr, dialog);
  HWND list = ::GetDlgItem(dialog, kListId);
  HWND save = ::GetDlgItem(dialog, kSaveId);
  HWND cancel = ::GetDlgItem(dialog, IDCANCEL);
  // The dialog manager itself knows Save as the default button.
  EXPECT_EQ(MAKELONG(kSaveId, DC_HASDEFID), static_cast<DWORD>(Ask(dialog, DM_GETDEFID)));
  EXPECT_TRUE(IsDefaultButton(save));
  ASSERT_EQ(list, FocusOf(program_.ThreadId()));

  // Tab from the list: Save, Cancel, Help, and round to the list again.
  const HWND stops[] = {save, cancel, ::GetDlgItem(dialog, 57670), list};
  for (HWND next : stops) {
    PostKey(FocusOf(program_.ThreadId()), VK_TAB);
    ASSERT_TRUE(WaitUntil([&] { return FocusOf(program_.ThreadId()) == next; }, kHandledTimeoutMs));
    if (next == cancel) {
      // The dialog manager moves the frame after the focus: look once the key is handled.
      ASSERT_TRUE(WaitUntilHandled(dialog, kHandledTimeoutMs));
      EXPECT_FALSE(IsDefaultButton(save)) << "the focused button shows the frame";
    }
  }
  ASSERT_TRUE(WaitUntilHandled(dialog, kHandledTimeoutMs));
  EXPECT_TRUE(IsDefaultButton(save));
  EXPECT_EQ(MAKELONG(kSaveId, DC_HASDEFID), static_cast<DWORD>(Ask(dialog, DM_GETDEFID)));

  // Enter in the list on the chosen row only moves the focus to Save.
  PostKey(list, VK_RETURN);
  ASSERT_TRUE(WaitUntil([&] { return FocusOf(program_.ThreadId()) == save; }, kHandledTimeoutMs));
  ASSERT_TRUE(WaitUntilHandled(dialog, kHandledTimeoutMs));
  EXPECT_EQ(nullptr, program_.FindWindowByCaption(shown::kConfirmCaption));
  // Enter on Save opens the confirmation.
  PostKey(save, VK_RETURN);
  HWND box = program_.WaitForWindow(shown::kConfirmCaption, kWindowTimeoutMs);
  ASSERT_NE(nullptr, box);
  PostClick(::GetDlgItem(box, IDCANCEL));
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(box); }, kWindowTimeoutMs));
  EXPECT_EQ("", SelectChannelLog());

  PostKey(list, VK_ESCAPE);
  EXPECT_TRUE(program_.WaitForExit(kExitBoundMs));
}

// Once the last window has been answered, the program ends without waiting for anything.
TEST_F(DesktopTest, TheProgramEndsPromptlyAfterItsLastWindow) {
  struct Case {
    const char* what;
    const char* faults;  // for the emulator, or empty
  } cases[] = {
      {"Escape in the dialog", ""},
      {"OK on the failed load's message", "empty-at=2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ServePrinter(kTwoPresets, "SlipMax=2\r\n",
                 *c.faults ? std::vector<std::string>{"--fault", c.faults} : std::vector<std::string>{});
    TrellumProcess program(BuiltTrellumExe());
    ASSERT_TRUE(program.StartFor(printer_, "LPT1:", profile_->model()));
    HWND last = program.WaitForWindow(*c.faults ? shown::kProgramTitle : shown::kDialogCaption, kWindowTimeoutMs);
    ASSERT_NE(nullptr, last);
    const DWORD answered = ::GetTickCount();
    if (*c.faults) {
      PostClick(::GetDlgItem(last, IDOK));
    } else {
      PostKey(::GetDlgItem(last, kListId), VK_ESCAPE);
    }
    EXPECT_TRUE(program.WaitForExit(kExitBoundMs));
    std::cout << c.what << ": ended " << ::GetTickCount() - answered << " ms after the answer" << std::endl;
  }
}

}  // namespace
