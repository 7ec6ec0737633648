// A dialog from the program's templates rescaled for another DPI: the window takes the suggested
// rectangle, every control and the font scale from the layout of creation, and nothing drifts.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/DialogDpiScaler.h"
#include "res/resource.h"

namespace {

INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

RECT ChildRect(HWND dialog, HWND child) {
  RECT rect = {};
  ::GetWindowRect(child, &rect);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

LONG FontHeight(HWND window) {
  HFONT font = reinterpret_cast<HFONT>(::SendMessageA(window, WM_GETFONT, 0, 0));
  LOGFONTA logFont = {};
  if (!font || !::GetObjectA(font, sizeof logFont, &logFont)) return 0;
  return logFont.lfHeight;
}

std::vector<HWND> Controls(HWND dialog) {
  std::vector<HWND> controls;
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    controls.push_back(child);
  }
  return controls;
}

// One dialog of the program's resources, modeless, with the layout it was created with.
class DialogDpiScalerTest : public ::testing::TestWithParam<UINT> {
 protected:
  void SetUp() override {
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&classes);
    dialog_ =
        ::CreateDialogParamA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(GetParam()), nullptr, &PlainDialogProc, 0);
    ASSERT_NE(nullptr, dialog_);
    ::GetWindowRect(dialog_, &window_);
    for (HWND control : Controls(dialog_)) {
      rects_.push_back(ChildRect(dialog_, control));
      fontHeights_.push_back(FontHeight(control));
    }
    ASSERT_FALSE(rects_.empty());
    scaler_.Attach(dialog_);
    createdDpi_ = scaler_.GetDpi();
  }
  void TearDown() override {
    if (dialog_) ::DestroyWindow(dialog_);
  }

  // The window's rectangle scaled as the system would suggest it for the new DPI.
  RECT Suggested(UINT dpi) const {
    RECT rect = window_;
    rect.right =
        rect.left + ::MulDiv(window_.right - window_.left, static_cast<int>(dpi), static_cast<int>(createdDpi_));
    rect.bottom =
        rect.top + ::MulDiv(window_.bottom - window_.top, static_cast<int>(dpi), static_cast<int>(createdDpi_));
    return rect;
  }

  HWND dialog_ = nullptr;
  RECT window_ = {};
  std::vector<RECT> rects_;
  std::vector<LONG> fontHeights_;
  platform::DialogDpiScaler scaler_;
  UINT createdDpi_ = 0;
};

TEST_P(DialogDpiScalerTest, AtOneAndAHalfTimesTheDpiEveryControlAndTheFontAreOneAndAHalfTimesAsLarge) {
  UINT dpi = createdDpi_ * 3 / 2;
  RECT suggested = Suggested(dpi);
  scaler_.Rescale(dpi, suggested);
  EXPECT_EQ(dpi, scaler_.GetDpi());

  RECT window = {};
  ::GetWindowRect(dialog_, &window);
  EXPECT_TRUE(::EqualRect(&window, &suggested)) << "the dialog did not take the suggested rectangle";

  std::vector<HWND> controls = Controls(dialog_);
  ASSERT_EQ(rects_.size(), controls.size());
  for (size_t i = 0; i < controls.size(); ++i) {
    RECT now = ChildRect(dialog_, controls[i]);
    const RECT& was = rects_[i];
    SCOPED_TRACE(testing::Message() << "control " << ::GetDlgCtrlID(controls[i]));
    EXPECT_NEAR(was.left * 3 / 2.0, now.left, 1.0);
    EXPECT_NEAR(was.top * 3 / 2.0, now.top, 1.0);
    EXPECT_NEAR((was.right - was.left) * 3 / 2.0, now.right - now.left, 1.0);
    EXPECT_NEAR((was.bottom - was.top) * 3 / 2.0, now.bottom - now.top, 1.0);
    if (fontHeights_[i] != 0) {
      EXPECT_NEAR(fontHeights_[i] * 3 / 2.0, FontHeight(controls[i]), 1.0);
    }
  }
}

TEST_P(DialogDpiScalerTest, BackAtTheDpiOfCreationEveryControlAndTheFontAreAsTheyWere) {
  // Several moves with sizes that do not divide evenly: each is scaled from the layout of
  // creation, so no rounding is left over at the end.
  for (UINT dpi : {createdDpi_ * 3 / 2, createdDpi_ * 5 / 4, createdDpi_ * 7 / 4, createdDpi_}) {
    scaler_.Rescale(dpi, Suggested(dpi));
  }
  std::vector<HWND> controls = Controls(dialog_);
  ASSERT_EQ(rects_.size(), controls.size());
  for (size_t i = 0; i < controls.size(); ++i) {
    RECT now = ChildRect(dialog_, controls[i]);
    EXPECT_TRUE(::EqualRect(&rects_[i], &now)) << "control " << ::GetDlgCtrlID(controls[i]) << " moved";
    if (fontHeights_[i] != 0) {
      EXPECT_EQ(fontHeights_[i], FontHeight(controls[i]));
    }
  }
  RECT window = {};
  ::GetWindowRect(dialog_, &window);
  EXPECT_TRUE(::EqualRect(&window_, &window));
}

TEST_P(DialogDpiScalerTest, AControlsOwnChildrenStayWithTheirParent) {
  // The list view's header is the list's child: the list places it, not the scaler.
  scaler_.Rescale(createdDpi_ * 2, Suggested(createdDpi_ * 2));
  for (HWND control : Controls(dialog_)) {
    for (HWND inner = ::GetWindow(control, GW_CHILD); inner; inner = ::GetWindow(inner, GW_HWNDNEXT)) {
      RECT rect = ChildRect(control, inner);
      EXPECT_EQ(0, rect.left) << "a child of control " << ::GetDlgCtrlID(control) << " was moved";
      EXPECT_EQ(0, rect.top) << "a child of control " << ::GetDlgCtrlID(control) << " was moved";
    }
  }
}

// A dialog that the dialog manager made at one DPI and that opens on a monitor of another (the
// program places it there before its layout): laid out as if it had been moved there.
TEST_P(DialogDpiScalerTest, AttachedForAMonitorOfAnotherDpiTheDialogIsLaidOutForThatDpi) {
  RECT client = {};
  ::GetClientRect(dialog_, &client);
  const UINT dpi = createdDpi_ * 3 / 2;
  scaler_.Attach(dialog_, createdDpi_, dpi);
  EXPECT_EQ(dpi, scaler_.GetDpi());

  RECT now = {};
  ::GetClientRect(dialog_, &now);
  EXPECT_NEAR(client.right * 3 / 2.0, now.right, 1.0) << "client width";
  EXPECT_NEAR(client.bottom * 3 / 2.0, now.bottom, 1.0) << "client height";
  std::vector<HWND> controls = Controls(dialog_);
  ASSERT_EQ(rects_.size(), controls.size());
  for (size_t i = 0; i < controls.size(); ++i) {
    RECT rect = ChildRect(dialog_, controls[i]);
    const RECT& was = rects_[i];
    SCOPED_TRACE(testing::Message() << "control " << ::GetDlgCtrlID(controls[i]));
    EXPECT_NEAR(was.left * 3 / 2.0, rect.left, 1.0);
    EXPECT_NEAR(was.top * 3 / 2.0, rect.top, 1.0);
    EXPECT_NEAR((was.right - was.left) * 3 / 2.0, rect.right - rect.left, 1.0);
    EXPECT_NEAR((was.bottom - was.top) * 3 / 2.0, rect.bottom - rect.top, 1.0);
    if (fontHeights_[i] != 0) EXPECT_NEAR(fontHeights_[i] * 3 / 2.0, FontHeight(controls[i]), 1.0);
  }
}

// WM_GETDPISCALEDSIZE: the frame at the new DPI plus the client area scaled from the layout at
// 96 DPI, so that moving to another DPI and back gives the window exactly its size again.
TEST_P(DialogDpiScalerTest, TheScaledSizeIsTheFrameAtTheDpiPlusTheScaledClientAndComesBackExactly) {
  const auto style = static_cast<DWORD>(::GetWindowLongA(dialog_, GWL_STYLE));
  const auto exStyle = static_cast<DWORD>(::GetWindowLongA(dialog_, GWL_EXSTYLE));
  RECT client = {};
  ::GetClientRect(dialog_, &client);
  const UINT dpi = createdDpi_ * 3 / 2;
  SIZE frame = {};
  ASSERT_TRUE(platform::GetFrameSizeForDpi(style, exStyle, dpi, frame)) << "no frame size for another DPI";
  SIZE large = {};
  ASSERT_TRUE(scaler_.GetScaledSize(dpi, large));
  EXPECT_NEAR(frame.cx + client.right * 3 / 2.0, large.cx, 1.0);
  EXPECT_NEAR(frame.cy + client.bottom * 3 / 2.0, large.cy, 1.0);

  // There and back, each time at the size the dialog asked for.
  scaler_.Rescale(dpi, {window_.left, window_.top, window_.left + large.cx, window_.top + large.cy});
  SIZE back = {};
  ASSERT_TRUE(scaler_.GetScaledSize(createdDpi_, back));
  EXPECT_EQ(window_.right - window_.left, back.cx);
  EXPECT_EQ(window_.bottom - window_.top, back.cy);
  scaler_.Rescale(createdDpi_, {window_.left, window_.top, window_.left + back.cx, window_.top + back.cy});
  RECT now = {};
  ::GetClientRect(dialog_, &now);
  EXPECT_EQ(client.right, now.right);
  EXPECT_EQ(client.bottom, now.bottom);
}

TEST(DialogDpiScalerDetached, ARescaleBeforeAttachDoesNothing) {
  platform::DialogDpiScaler scaler;
  RECT rect = {0, 0, 10, 10};
  scaler.Rescale(144, rect);
  EXPECT_EQ(platform::kDefaultDpi, scaler.GetDpi());
  SIZE size = {};
  EXPECT_FALSE(scaler.GetScaledSize(144, size));
}

INSTANTIATE_TEST_SUITE_P(ProgramDialogs, DialogDpiScalerTest,
                         ::testing::Values(static_cast<UINT>(IDD_SELECT_DIALOG),
                                           static_cast<UINT>(IDD_PROGRESS_DIALOG)));

}  // namespace
