// Lays out a dialog made from a template in proportion to its DPI, and rescales it when it moves
// to a monitor of another DPI.
#include "platform/DialogDpiScaler.h"

#include <utility>

namespace platform {
namespace {

// Horizontal and vertical dialog base units of a font as the dialog manager works them out:
// the average width of the 52 Latin letters, rounded, and the font's height.
SIZE BaseUnitsOf(const LOGFONTA& logFont) {
  SIZE units = {0, 0};
  HDC screen = ::GetDC(nullptr);
  if (!screen) return units;
  Font font(::CreateFontIndirectA(&logFont));
  if (font) {
    HGDIOBJ previous = ::SelectObject(screen, font.get());
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    TEXTMETRICA metrics = {};
    SIZE extent = {};
    if (::GetTextMetricsA(screen, &metrics) && ::GetTextExtentPoint32A(screen, kLetters, 52, &extent)) {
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
  m_dialog = dialog;
  m_controls.clear();
  m_hasFont = false;
  if (!m_dialog) return;
  m_createdDpi = m_dpi = GetWindowDpi(m_dialog);
  DisableAutomaticDialogScaling(m_dialog);

  // Only the dialog's own controls: a list view's header and the like follow their parent.
  for (HWND child = ::GetWindow(m_dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    m_controls.push_back({child, ControlRect(m_dialog, child)});
  }
  HFONT font = reinterpret_cast<HFONT>(::SendMessageA(m_dialog, WM_GETFONT, 0, 0));
  m_hasFont = font && ::GetObjectA(font, sizeof m_createdFont, &m_createdFont) == sizeof m_createdFont;
  if (m_createdDpi == kDefaultDpi) return;  // laid out at 96 DPI already

  SIZE client = {};
  WorkOutLayoutAt96(client);
  RECT window = {};
  RECT now = {};
  ::GetWindowRect(m_dialog, &window);
  ::GetClientRect(m_dialog, &now);
  // The frame stays as it is: only the client area changes size.
  int width = (window.right - window.left) - now.right + Scale(client.cx);
  int height = (window.bottom - window.top) - now.bottom + Scale(client.cy);
  ::SetWindowPos(m_dialog, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  PlaceControls();
}

void DialogDpiScaler::WorkOutLayoutAt96(SIZE& client) {
  RECT now = {};
  ::GetClientRect(m_dialog, &now);
  client = {now.right, now.bottom};
  // The base units the dialog manager used (pixels of 4 by 8 dialog units), and those of the
  // same font at 96 DPI.
  RECT units = {0, 0, 4, 8};
  if (!m_hasFont || !::MapDialogRect(m_dialog, &units)) return;
  LOGFONTA at96 = m_createdFont;
  at96.lfHeight = ::MulDiv(m_createdFont.lfHeight, kDefaultDpi, static_cast<int>(m_createdDpi));
  SIZE units96 = BaseUnitsOf(at96);
  // A dialog unit smaller than a pixel would not come back exactly: keep the layout as it is.
  if (units.right < 4 || units.bottom < 8 || units96.cx <= 0 || units96.cy <= 0) {
    for (Control& control : m_controls) {
      RECT& r = control.rect;
      r = {UnscaleForDpi(r.left, m_createdDpi), UnscaleForDpi(r.top, m_createdDpi),
           UnscaleForDpi(r.right, m_createdDpi), UnscaleForDpi(r.bottom, m_createdDpi)};
    }
    client = {UnscaleForDpi(client.cx, m_createdDpi), UnscaleForDpi(client.cy, m_createdDpi)};
    return;
  }
  auto x = [&](int pixels) { return Remap(pixels, 4, units.right, units96.cx); };
  auto y = [&](int pixels) { return Remap(pixels, 8, units.bottom, units96.cy); };
  for (Control& control : m_controls) {
    RECT& r = control.rect;
    // The dialog manager placed each control by its corner and its size.
    int left = x(r.left);
    int top = y(r.top);
    r = {left, top, left + x(r.right - r.left), top + y(r.bottom - r.top)};
  }
  client = {x(client.cx), y(client.cy)};
}

void DialogDpiScaler::PlaceControls() {
  for (const Control& control : m_controls) {
    if (!::IsWindow(control.hwnd)) continue;
    const RECT& r = control.rect;
    ::SetWindowPos(control.hwnd, nullptr, Scale(r.left), Scale(r.top), Scale(r.right - r.left), Scale(r.bottom - r.top),
                   SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void DialogDpiScaler::SetControlsFont() {
  if (!m_hasFont) return;
  LOGFONTA scaled = m_createdFont;
  scaled.lfHeight = ::MulDiv(m_createdFont.lfHeight, static_cast<int>(m_dpi), static_cast<int>(m_createdDpi));
  Font font(::CreateFontIndirectA(&scaled));
  if (!font) return;
  for (const Control& control : m_controls) {
    if (::IsWindow(control.hwnd)) ::SendMessageA(control.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
  }
  // The controls use the new font now: the one they had before may go.
  m_font = std::move(font);
}

void DialogDpiScaler::Rescale(UINT dpi, const RECT& suggested) {
  if (!m_dialog || dpi == 0) return;
  m_dpi = dpi;
  ::SetWindowPos(m_dialog, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  PlaceControls();
  SetControlsFont();
  ::InvalidateRect(m_dialog, nullptr, TRUE);
}

}  // namespace platform
