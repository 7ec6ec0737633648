// The real program on a desk of two monitors side by side (two-monitors.sh gives Wine one): the
// progress window, the dialog and the program's message boxes open centred on the work area of
// the monitor of the window that was in the foreground when the program started, else of the
// cursor's monitor.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "EndToEnd.h"
#include "UiDriver.h"

namespace {

constexpr int kToleranceDx = 2;
constexpr const char* kProgressCaption = "通信中";
constexpr const char* kTwoPresets =
    "channel 0x10010003 1\n"
    "channel 1 1\n"
    "preset 1 name=\"納品書\" path=1 state=1\n"
    "preset 2 name=\"請求書\" path=3 state=2\n";

struct Monitor {
  RECT bounds;
  RECT work;
  bool primary;
};

BOOL CALLBACK AddMonitor(HMONITOR handle, HDC, RECT*, LPARAM context) {
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  if (::GetMonitorInfoA(handle, &info)) {
    reinterpret_cast<std::vector<Monitor>*>(context)->push_back(
        {info.rcMonitor, info.rcWork, (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
  }
  return TRUE;
}

std::vector<Monitor> Monitors() {
  std::vector<Monitor> monitors;
  ::EnumDisplayMonitors(nullptr, nullptr, &AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  return monitors;
}

POINT CentreOf(const RECT& rect) { return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

std::string Describe(const RECT& rect) {
  return "(" + std::to_string(rect.left) + "," + std::to_string(rect.top) + ")-(" + std::to_string(rect.right) + "," +
         std::to_string(rect.bottom) + ")";
}

// Whether the window's centre is the work area's centre, within the tolerance.
::testing::AssertionResult CentredIn(HWND window, const RECT& work) {
  RECT rect = {};
  if (!::GetWindowRect(window, &rect)) return ::testing::AssertionFailure() << "no window";
  POINT centre = CentreOf(rect);
  POINT wanted = CentreOf(work);
  if (std::abs(centre.x - wanted.x) <= kToleranceDx && std::abs(centre.y - wanted.y) <= kToleranceDx) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "window at " << Describe(rect) << ", not centred in the work area "
                                       << Describe(work);
}

// A plain window of the test, standing for the status tool that starts the program: made the
// foreground window on the monitor given.
class ForegroundWindow {
 public:
  explicit ForegroundWindow(const RECT& monitor) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = ::DefWindowProcA;
    windowClass.hInstance = ::GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "TrellumTestStatusTool";
    ::RegisterClassA(&windowClass);
    POINT centre = CentreOf(monitor);
    hwnd_ =
        ::CreateWindowExA(0, windowClass.lpszClassName, "status tool", WS_OVERLAPPEDWINDOW | WS_VISIBLE, centre.x - 200,
                          centre.y - 150, 400, 300, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (hwnd_) ::SetForegroundWindow(hwnd_);
  }
  ~ForegroundWindow() {
    if (hwnd_) ::DestroyWindow(hwnd_);
  }
  ForegroundWindow(const ForegroundWindow&) = delete;
  ForegroundWindow& operator=(const ForegroundWindow&) = delete;
  HWND hwnd() const { return hwnd_; }

 private:
  HWND hwnd_ = nullptr;
};

class TwoMonitorTest : public EndToEndTest {
 protected:
  void SetUp() override {
    monitors_ = Monitors();
    ASSERT_EQ(2u, monitors_.size()) << "this test needs a desk of two monitors side by side: run it through "
                                       "tests/win/e2e/two-monitors.sh (its ctest entry does)";
    if (!monitors_[0].primary) std::swap(monitors_[0], monitors_[1]);
    ASSERT_TRUE(monitors_[0].primary);
    RECT overlap = {};
    ASSERT_FALSE(::IntersectRect(&overlap, &monitors_[0].bounds, &monitors_[1].bounds))
        << "the monitors overlap: " << Describe(monitors_[0].bounds) << " and " << Describe(monitors_[1].bounds);
    std::cout << "primary " << Describe(monitors_[0].bounds) << " work " << Describe(monitors_[0].work) << ", second "
              << Describe(monitors_[1].bounds) << " work " << Describe(monitors_[1].work) << std::endl;
  }

  // The cursor on a monitor's centre; the test fails unless it is there.
  void PutCursorOn(const Monitor& monitor) {
    POINT centre = CentreOf(monitor.bounds);
    ASSERT_TRUE(::SetCursorPos(centre.x, centre.y));
    ASSERT_TRUE(WaitUntil(
        [&] {
          POINT now = {};
          return ::GetCursorPos(&now) && now.x == centre.x && now.y == centre.y;
        },
        kHandledTimeoutMs))
        << "the cursor did not move to the monitor";
  }

  // No window of anyone is the foreground window: the program then goes by the cursor.
  static bool NoForegroundWindow() {
    HWND foreground = ::GetForegroundWindow();
    return !foreground || foreground == ::GetDesktopWindow() || !::IsWindowVisible(foreground);
  }

  std::vector<Monitor> monitors_;
};

TEST_F(TwoMonitorTest, TheProgressWindowAndTheDialogOpenOnTheForegroundWindowsElseTheCursorsMonitor) {
  struct Case {
    const char* what;
    int foreground;  // the monitor of the test's foreground window, or -1 for none
    int cursor;
    int expected;
  } cases[] = {
      {"cursor on the second monitor, no foreground window", -1, 1, 1},
      {"foreground window on the second monitor, cursor on the first", 1, 0, 1},
      {"foreground window on the first monitor, cursor on the second", 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<ForegroundWindow> tool;
    if (c.foreground >= 0) {
      tool = std::make_unique<ForegroundWindow>(monitors_[c.foreground].bounds);
      ASSERT_NE(nullptr, tool->hwnd());
      ASSERT_TRUE(WaitUntil([&] { return ::GetForegroundWindow() == tool->hwnd(); }, kHandledTimeoutMs))
          << "the test's window did not come to the foreground";
    } else {
      ASSERT_TRUE(WaitUntil(&TwoMonitorTest::NoForegroundWindow, kHandledTimeoutMs))
          << "another window is in the foreground";
    }
    ASSERT_NO_FATAL_FAILURE(PutCursorOn(monitors_[c.cursor]));
    const RECT& work = monitors_[c.expected].work;

    // A slow printer keeps the progress window up long enough to be looked at.
    ServePrinter(kTwoPresets, "SlipMax=2\r\n", {"--fault", "delay-ms=1500"});
    TrellumProcess program(BuiltTrellumExe());
    ASSERT_TRUE(program.StartFor(printer_, "LPT1:", profile_->model()));
    HWND progress = program.WaitForWindow(kProgressCaption, kWindowTimeoutMs);
    ASSERT_NE(nullptr, progress);
    EXPECT_TRUE(CentredIn(progress, work)) << "progress window";
    HWND dialog = program.WaitForWindow(shown::kDialogCaption, kWindowTimeoutMs);
    ASSERT_NE(nullptr, dialog);
    EXPECT_TRUE(CentredIn(dialog, work)) << "dialog";
    PostKey(::GetDlgItem(dialog, kListId), VK_ESCAPE);
    EXPECT_TRUE(program.WaitForExit(kWindowTimeoutMs));
  }
}

TEST_F(TwoMonitorTest, TheProgramsMessageBoxesOpenCentredOnTheSameMonitor) {
  ASSERT_TRUE(WaitUntil(&TwoMonitorTest::NoForegroundWindow, kHandledTimeoutMs));
  ASSERT_NO_FATAL_FAILURE(PutCursorOn(monitors_[1]));
  const RECT& work = monitors_[1].work;

  // The failed load's message, while the dialog is still hidden.
  ServePrinter(kTwoPresets, "SlipMax=2\r\n", {"--fault", "empty-at=2"});
  {
    TrellumProcess program(BuiltTrellumExe());
    ASSERT_TRUE(program.StartFor(printer_, "LPT1:", profile_->model()));
    HWND failure = program.WaitForWindow(shown::kProgramTitle, kWindowTimeoutMs);
    ASSERT_NE(nullptr, failure);
    EXPECT_EQ(shown::kLoadFailed, MessageBoxText(failure));
    EXPECT_TRUE(CentredIn(failure, work)) << "failed load's message";
    PostClick(::GetDlgItem(failure, IDOK));
    EXPECT_TRUE(program.WaitForExit(kWindowTimeoutMs));
  }

  // The confirmation before Save, over the open dialog; the cursor has gone back to the first
  // monitor meanwhile, which changes nothing.
  ServePrinter(kTwoPresets, "SlipMax=2\r\n");
  ASSERT_TRUE(StartProgram());
  HWND dialog = WaitForDialog();
  ASSERT_NE(nullptr, dialog);
  ASSERT_NO_FATAL_FAILURE(PutCursorOn(monitors_[0]));
  PostClick(::GetDlgItem(dialog, kSaveId));
  HWND box = program_.WaitForWindow(shown::kConfirmCaption, kWindowTimeoutMs);
  ASSERT_NE(nullptr, box);
  EXPECT_TRUE(CentredIn(box, work)) << "confirmation";
  PostClick(::GetDlgItem(box, IDCANCEL));
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(box); }, kWindowTimeoutMs));
  PostKey(::GetDlgItem(dialog, kListId), VK_ESCAPE);
  EXPECT_TRUE(program_.WaitForExit(kWindowTimeoutMs));
}

}  // namespace
