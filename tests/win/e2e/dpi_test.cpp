// The program at 96 and at 144 DPI: the dialog, its controls, the list's columns and its state
// images are one and a half times as large at 144 DPI, whether the program starts there or its
// open dialog is moved there; the stored column widths stay in their units (pixels at 96 DPI).
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <vector>

#include "EndToEnd.h"
#include "ScreenImage.h"
#include "UiDriver.h"
#include "platform/Dpi.h"
#include "platform/Handle.h"
#include "platform/RegKey.h"

namespace {

constexpr const char* kDesktopKey = "Control Panel\\Desktop";
constexpr const char* kProgressCaption = "通信中";

// The screen's DPI as Wine gives it to a program that starts (the user's LogPixels value; it
// wins over the machine's): set for a test and put back as it was.
class ScreenDpiSetting {
 public:
  explicit ScreenDpiSetting(DWORD dpi) {
    platform::RegKey key;
    if (key.Create(HKEY_CURRENT_USER, kDesktopKey, KEY_QUERY_VALUE | KEY_SET_VALUE) != ERROR_SUCCESS) return;
    DWORD size = sizeof previous_;
    had_ = key.QueryValue("LogPixels", &previous_, size) == ERROR_SUCCESS && size == sizeof previous_;
    set_ = key.SetValue("LogPixels", REG_DWORD, &dpi, sizeof dpi) == ERROR_SUCCESS;
  }
  ~ScreenDpiSetting() {
    platform::RegKey key;
    if (key.Open(HKEY_CURRENT_USER, kDesktopKey, KEY_SET_VALUE) != ERROR_SUCCESS) return;
    if (had_) {
      key.SetValue("LogPixels", REG_DWORD, &previous_, sizeof previous_);
    } else {
      ::RegDeleteValueA(key.get(), "LogPixels");
    }
  }
  ScreenDpiSetting(const ScreenDpiSetting&) = delete;
  ScreenDpiSetting& operator=(const ScreenDpiSetting&) = delete;
  bool IsSet() const { return set_; }

 private:
  bool had_ = false;
  bool set_ = false;
  DWORD previous_ = 0;
};

// What a user sees of the dialog's size: its client area, every control's rectangle in it, the
// columns' widths, and the size of the chosen row's green arrow.
struct Layout {
  SIZE client = {};
  std::vector<RECT> controls;
  int column0 = 0;
  int column1 = 0;
  SIZE arrow = {};
};

RECT InClient(HWND dialog, HWND child) {
  RECT rect = {};
  ::GetWindowRect(child, &rect);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// The bounds of the pure green pixels (the solid arrow of the chosen row's state image).
SIZE GreenBounds(const ScreenImage& image) {
  int left = image.width, top = image.height, right = -1, bottom = -1;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
      if (p[0] < 40 && p[1] > 215 && p[2] < 40) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  if (right < 0) return {0, 0};
  return {right - left + 1, bottom - top + 1};
}

// Puts the dialog above other windows and lets it paint.
void BringUp(HWND dialog) {
  ::SetWindowPos(dialog, HWND_TOPMOST, 8, 8, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  WaitUntilHandled(dialog, kHandledTimeoutMs);
  ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  WaitUntilHandled(dialog, kHandledTimeoutMs);
}

// The client area and the controls only.
Layout MeasureControls(HWND dialog) {
  Layout layout;
  RECT client = {};
  ::GetClientRect(dialog, &client);
  layout.client = {client.right, client.bottom};
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    layout.controls.push_back(InClient(dialog, child));
  }
  return layout;
}

Layout Measure(HWND dialog) {
  BringUp(dialog);
  Layout layout = MeasureControls(dialog);
  HWND list = ::GetDlgItem(dialog, kListId);
  layout.column0 = static_cast<int>(Ask(list, LVM_GETCOLUMNWIDTH, 0));
  layout.column1 = static_cast<int>(Ask(list, LVM_GETCOLUMNWIDTH, 1));
  RECT listRect = {};
  ::GetWindowRect(list, &listRect);
  layout.arrow = GreenBounds(ScreenImage::Capture(listRect));
  return layout;
}

std::string OutputFolder() {
  char path[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder = path;
  return folder.substr(0, folder.find_last_of('\\') + 1);
}

enum class Client { Compared, NotCompared };

void ExpectControlsScaledByOneAndAHalf(const Layout& small, const Layout& large, Client client = Client::Compared) {
  if (client == Client::Compared) {
    EXPECT_NEAR(small.client.cx * 1.5, large.client.cx, 1.0) << "client width";
    EXPECT_NEAR(small.client.cy * 1.5, large.client.cy, 1.0) << "client height";
  }
  ASSERT_EQ(small.controls.size(), large.controls.size());
  for (size_t i = 0; i < small.controls.size(); ++i) {
    const RECT& s = small.controls[i];
    const RECT& l = large.controls[i];
    SCOPED_TRACE(testing::Message() << "control " << i << " of the template");
    EXPECT_NEAR(s.left * 1.5, l.left, 1.0);
    EXPECT_NEAR(s.top * 1.5, l.top, 1.0);
    EXPECT_NEAR((s.right - s.left) * 1.5, l.right - l.left, 1.0);
    EXPECT_NEAR((s.bottom - s.top) * 1.5, l.bottom - l.top, 1.0);
  }
}

void ExpectScaledByOneAndAHalf(const Layout& small, const Layout& large, Client client = Client::Compared) {
  ExpectControlsScaledByOneAndAHalf(small, large, client);
  // The arrow is drawn for each size rather than stretched: its outline is whole pixels.
  ASSERT_GT(small.arrow.cx, 0) << "no chosen row's arrow on screen";
  EXPECT_NEAR(small.arrow.cx * 1.5, large.arrow.cx, 2.0) << "arrow width";
  EXPECT_NEAR(small.arrow.cy * 1.5, large.arrow.cy, 2.0) << "arrow height";
}

// Sends WM_DPICHANGED as the system does when a window moves to a monitor of another DPI; the
// suggested rectangle lives in the program's own memory, where its handler reads it.
bool SendDpiChanged(HWND dialog, UINT dpi, const RECT& suggested) {
  DWORD processId = 0;
  ::GetWindowThreadProcessId(dialog, &processId);
  platform::Handle process(::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, processId));
  if (!process) return false;
  void* remote = ::VirtualAllocEx(process.get(), nullptr, sizeof suggested, MEM_COMMIT, PAGE_READWRITE);
  if (!remote) return false;
  bool written = ::WriteProcessMemory(process.get(), remote, &suggested, sizeof suggested, nullptr) != FALSE;
  if (written) {
    Ask(dialog, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(remote));
    WaitUntilHandled(dialog, kHandledTimeoutMs);
  }
  ::VirtualFreeEx(process.get(), remote, 0, MEM_RELEASE);
  return written;
}

// Asks the window for its size at another DPI, as the system does before WM_DPICHANGED: the
// SIZE lives in the program's own memory, where its handler reads and fills it.
bool AskScaledSize(HWND dialog, UINT dpi, SIZE& size) {
  DWORD processId = 0;
  ::GetWindowThreadProcessId(dialog, &processId);
  platform::Handle process(::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId));
  if (!process) return false;
  void* remote = ::VirtualAllocEx(process.get(), nullptr, sizeof size, MEM_COMMIT, PAGE_READWRITE);
  if (!remote) return false;
  bool answered = ::WriteProcessMemory(process.get(), remote, &size, sizeof size, nullptr) &&
                  Ask(dialog, platform::kMessageGetDpiScaledSize, dpi, reinterpret_cast<LPARAM>(remote)) == TRUE &&
                  ::ReadProcessMemory(process.get(), remote, &size, sizeof size, nullptr);
  ::VirtualFreeEx(process.get(), remote, 0, MEM_RELEASE);
  return answered;
}

class DpiTest : public EndToEndTest {
 protected:
  void SetUp() override { WriteStoredWidths(100, 151); }

  // Starts the program at that DPI and measures its dialog, which stays open.
  Layout StartAndMeasure(DWORD dpi, TrellumProcess& program, HWND* dialog = nullptr) {
    ScreenDpiSetting setting(dpi);
    EXPECT_TRUE(setting.IsSet());
    EXPECT_TRUE(program.StartFor(printer_, "LPT1:", profile_->model()));
    HWND window = program.WaitForWindow(shown::kDialogCaption, kWindowTimeoutMs);
    EXPECT_NE(nullptr, window) << "no dialog at " << dpi << " DPI";
    if (dialog) *dialog = window;
    return window ? Measure(window) : Layout();
  }

  void Close(const TrellumProcess& program, HWND dialog) {
    PostKey(::GetDlgItem(dialog, kListId), VK_ESCAPE);
    EXPECT_TRUE(program.WaitForExit(kWindowTimeoutMs));
  }
};

TEST_F(DpiTest, At144DpiTheDialogItsControlsColumnsAndImagesAreOneAndAHalfTimesAsLarge) {
  ServePrinter(kMixedPrinter, kMixedProfile, kMixedFaults);
  HWND dialog = nullptr;
  TrellumProcess at96(BuiltTrellumExe());
  Layout small = StartAndMeasure(96, at96, &dialog);
  ASSERT_NE(nullptr, dialog);
  Close(at96, dialog);

  TrellumProcess at144(BuiltTrellumExe());
  Layout large = StartAndMeasure(144, at144, &dialog);
  ASSERT_NE(nullptr, dialog);
  // The picture of the dialog at 144 DPI, for the documentation.
  RECT rect = {};
  ::GetWindowRect(dialog, &rect);
  std::string file = OutputFolder() + "select_dialog_144dpi.png";
  EXPECT_TRUE(ScreenImage::Capture(rect).WritePng(file));
  std::cout << "screenshot at 144 DPI: " << file << std::endl;
  Close(at144, dialog);

  ExpectScaledByOneAndAHalf(small, large);
  // Stored widths are pixels at 96 DPI: as they are at 96, scaled at 144 (226.5 rounds up).
  EXPECT_EQ(100, small.column0);
  EXPECT_EQ(151, small.column1);
  EXPECT_EQ(150, large.column0);
  EXPECT_EQ(227, large.column1);
  // Escape stored the widths back in their own units: unchanged.
  EXPECT_EQ((StoredWidths{100, 151}), ReadStoredWidths());
}

TEST_F(DpiTest, AnOpenDialogMovedTo144DpiRescalesLikeOneStartedThere) {
  ServePrinter(kMixedPrinter, kMixedProfile, kMixedFaults);
  HWND dialog = nullptr;
  TrellumProcess program(BuiltTrellumExe());
  Layout small = StartAndMeasure(96, program, &dialog);
  ASSERT_NE(nullptr, dialog);

  RECT window = {};
  ::GetWindowRect(dialog, &window);
  RECT suggested = {window.left + 10, window.top + 20, 0, 0};
  suggested.right = suggested.left + (window.right - window.left) * 3 / 2;
  suggested.bottom = suggested.top + (window.bottom - window.top) * 3 / 2;
  ASSERT_TRUE(SendDpiChanged(dialog, 144, suggested));
  ::GetWindowRect(dialog, &window);
  EXPECT_TRUE(::EqualRect(&suggested, &window)) << "the dialog did not take the suggested rectangle";

  // The client area is the suggested rectangle less a frame that Wine keeps at the size of
  // the DPI the program started at: the controls, columns and images are compared.
  Layout large = Measure(dialog);
  ExpectScaledByOneAndAHalf(small, large, Client::NotCompared);
  EXPECT_EQ(150, large.column0);
  EXPECT_EQ(227, large.column1);

  Close(program, dialog);
  EXPECT_EQ((StoredWidths{100, 151}), ReadStoredWidths());
}

// The system asks a window for its size before it moves it to a monitor of another DPI: the
// dialog answers its frame at that DPI and its client area scaled from the layout at 96 DPI, so
// that it comes back from 144 DPI at exactly the size it had.
TEST_F(DpiTest, MovedTo144DpiAndBackTheDialogHasExactlyItsSizeAgain) {
  ServePrinter(kMixedPrinter, kMixedProfile, kMixedFaults);
  HWND dialog = nullptr;
  TrellumProcess program(BuiltTrellumExe());
  Layout small = StartAndMeasure(96, program, &dialog);
  ASSERT_NE(nullptr, dialog);
  RECT window = {};
  ::GetWindowRect(dialog, &window);
  const SIZE original = {window.right - window.left, window.bottom - window.top};

  SIZE large = original;
  ASSERT_TRUE(AskScaledSize(dialog, 144, large)) << "WM_GETDPISCALEDSIZE not answered";
  SIZE frame = {};
  ASSERT_TRUE(platform::GetFrameSizeForDpi(static_cast<DWORD>(::GetWindowLongA(dialog, GWL_STYLE)),
                                           static_cast<DWORD>(::GetWindowLongA(dialog, GWL_EXSTYLE)), 144, frame));
  EXPECT_NEAR(frame.cx + small.client.cx * 1.5, large.cx, 1.0);
  EXPECT_NEAR(frame.cy + small.client.cy * 1.5, large.cy, 1.0);
  RECT there = {window.left, window.top, window.left + large.cx, window.top + large.cy};
  ASSERT_TRUE(SendDpiChanged(dialog, 144, there));

  SIZE back = large;
  ASSERT_TRUE(AskScaledSize(dialog, 96, back));
  EXPECT_EQ(original.cx, back.cx);
  EXPECT_EQ(original.cy, back.cy);
  ASSERT_TRUE(SendDpiChanged(dialog, 96, {window.left, window.top, window.left + back.cx, window.top + back.cy}));
  RECT now = {};
  ::GetWindowRect(dialog, &now);
  EXPECT_TRUE(::EqualRect(&window, &now)) << "the dialog did not come back at its size";
  Layout again = MeasureControls(dialog);
  EXPECT_EQ(small.client.cx, again.client.cx);
  EXPECT_EQ(small.client.cy, again.client.cy);
  ASSERT_EQ(small.controls.size(), again.controls.size());
  for (size_t i = 0; i < small.controls.size(); ++i) {
    EXPECT_TRUE(::EqualRect(&small.controls[i], &again.controls[i])) << "control " << i << " of the template moved";
  }
  Close(program, dialog);
}

TEST_F(DpiTest, At144DpiTheProgressDialogIsOneAndAHalfTimesAsLarge) {
  // A printer that answers slowly keeps the progress dialog up while it is measured.
  ServePrinter(kMixedPrinter, kMixedProfile, {"--fault", "delay-ms=400"});
  Layout sizes[2];
  const DWORD dpis[2] = {96, 144};
  for (int i = 0; i < 2; ++i) {
    TrellumProcess program(BuiltTrellumExe());
    {
      ScreenDpiSetting setting(dpis[i]);
      ASSERT_TRUE(setting.IsSet());
      ASSERT_TRUE(program.StartFor(printer_, "LPT1:", profile_->model()));
      HWND progress = program.WaitForWindow(kProgressCaption, kWindowTimeoutMs);
      ASSERT_NE(nullptr, progress) << "no progress dialog at " << dpis[i] << " DPI";
      sizes[i] = MeasureControls(progress);
    }
    HWND dialog = program.WaitForWindow(shown::kDialogCaption, kWindowTimeoutMs);
    ASSERT_NE(nullptr, dialog);
    Close(program, dialog);
  }
  ASSERT_EQ(3u, sizes[0].controls.size());
  ExpectControlsScaledByOneAndAHalf(sizes[0], sizes[1]);
}

}  // namespace
