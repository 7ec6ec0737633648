// Lays out a dialog made from a template in proportion to its DPI, and rescales it when it moves
// to a monitor of another DPI.
#include "platform/DialogDpiScaler.h"

#include <utility>

namespace platform {
namespace {

// Horizontal and vertical dialog base units of a font as the dialog manager works them out:
// the average width of the 52 Latin letters, rounded, and the font's height.
SIZE BaseUnitsOf(const LOGFONTW& logFont) {
  SIZE units = {0, 0};
  HDC screen = ::GetDC(nullptr);
  if (!screen) return units;
  Font font(::CreateFontIndirectW(&logFont));
  if (font) {
    HGDIOBJ previous = ::SelectObject(screen, font.get());
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    TEXTMETRICW metrics = {};
    SIZE extent = {};
    if (::GetTextMetricsW(screen, &metrics) && ::GetTextExtentPoint32A(screen, kLetters, 52, &extent)) {
      units.cx = (extent.cx / 26 + 1) / 2;
      units.cy = metrics.tmHeight;
    }
    ::SelectObject(screen, previous);
  }
  ::ReleaseDC(nullptr, screen);
  return units;
}

// A length in pixels under one set of base units, in pixels under another: through the dialog
// units the template gave, which come back exactly while a dialog unit is at least a pixel.
int Remap(int pixels, int units, int from, int to) {
  int dialogUnits = ::MulDiv(pixels, units, from);
  return ::MulDiv(dialogUnits, to, units);
}

RECT ControlRect(HWND dialog, HWND control) {
  RECT rect = {};
  ::GetWindowRect(control, &rect);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

}  // namespace

void DialogDpiScaler::Attach(HWND dialog) {
  dialog_ = dialog;
  controls_.clear();
  hasFont_ = false;
  if (!dialog_) return;
  createdDpi_ = dpi_ = GetWindowDpi(dialog_);
  DisableAutomaticDialogScaling(dialog_);

  // Only the dialog's own controls: a list view's header and the like follow their parent.
  for (HWND child = ::GetWindow(dialog_, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    controls_.push_back({child, ControlRect(dialog_, child)});
  }
  HFONT font = reinterpret_cast<HFONT>(::SendMessageA(dialog_, WM_GETFONT, 0, 0));
  hasFont_ = font && ::GetObjectW(font, sizeof createdFont_, &createdFont_) == sizeof createdFont_;
  if (createdDpi_ == kDefaultDpi) return;  // laid out at 96 DPI already

  SIZE client = {};
  WorkOutLayoutAt96(client);
  RECT window = {};
  RECT now = {};
  ::GetWindowRect(dialog_, &window);
  ::GetClientRect(dialog_, &now);
  // The frame stays as it is: only the client area changes size.
  int width = (window.right - window.left) - now.right + Scale(client.cx);
  int height = (window.bottom - window.top) - now.bottom + Scale(client.cy);
  ::SetWindowPos(dialog_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  PlaceControls();
}

void DialogDpiScaler::WorkOutLayoutAt96(SIZE& client) {
  RECT now = {};
  ::GetClientRect(dialog_, &now);
  client = {now.right, now.bottom};
  // The base units the dialog manager used (pixels of 4 by 8 dialog units), and those of the
  // same font at 96 DPI.
  RECT units = {0, 0, 4, 8};
  if (!hasFont_ || !::MapDialogRect(dialog_, &units)) return;
  LOGFONTW at96 = createdFont_;
  at96.lfHeight = ::MulDiv(createdFont_.lfHeight, kDefaultDpi, static_cast<int>(createdDpi_));
  SIZE units96 = BaseUnitsOf(at96);
  // A dialog unit smaller than a pixel would not come back exactly: keep the layout as it is.
  if (units.right < 4 || units.bottom < 8 || units96.cx <= 0 || units96.cy <= 0) {
    for (Control& control : controls_) {
      RECT& r = control.rect;
      r = {UnscaleForDpi(r.left, createdDpi_), UnscaleForDpi(r.top, createdDpi_), UnscaleForDpi(r.right, createdDpi_),
           UnscaleForDpi(r.bottom, createdDpi_)};
    }
    client = {UnscaleForDpi(client.cx, createdDpi_), UnscaleForDpi(client.cy, createdDpi_)};
    return;
  }
  auto x = [&](int pixels) { return Remap(pixels, 4, units.right, units96.cx); };
  auto y = [&](int pixels) { return Remap(pixels, 8, units.bottom, units96.cy); };
  for (Control& control : controls_) {
    RECT& r = control.rect;
    // The dialog manager placed each control by its corner and its size.
    int left = x(r.left);
    int top = y(r.top);
    r = {left, top, left + x(r.right - r.left), top + y(r.bottom - r.top)};
  }
  client = {x(client.cx), y(client.cy)};
}

void DialogDpiScaler::PlaceControls() {
  for (const Control& control : controls_) {
    if (!::IsWindow(control.hwnd)) continue;
    const RECT& r = control.rect;
    ::SetWindowPos(control.hwnd, nullptr, Scale(r.left), Scale(r.top), Scale(r.right - r.left), Scale(r.bottom - r.top),
                   SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void DialogDpiScaler::SetControlsFont() {
  if (!hasFont_) return;
  LOGFONTW scaled = createdFont_;
  scaled.lfHeight = ::MulDiv(createdFont_.lfHeight, static_cast<int>(dpi_), static_cast<int>(createdDpi_));
  Font font(::CreateFontIndirectW(&scaled));
  if (!font) return;
  for (const Control& control : controls_) {
    if (::IsWindow(control.hwnd)) ::SendMessageA(control.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
  }
  // The controls use the new font now: the one they had before may go.
  font_ = std::move(font);
}

void DialogDpiScaler::Rescale(UINT dpi, const RECT& suggested) {
  if (!dialog_ || dpi == 0) return;
  dpi_ = dpi;
  ::SetWindowPos(dialog_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  PlaceControls();
  SetControlsFont();
  ::InvalidateRect(dialog_, nullptr, TRUE);
}

}  // namespace platform
