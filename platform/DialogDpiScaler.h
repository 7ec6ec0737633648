// Lays out a dialog made from a template in proportion to its DPI, and rescales it when it moves
// to a monitor of another DPI.
#pragma once
#include <windows.h>

#include <vector>

#include "platform/Dpi.h"
#include "platform/Font.h"

namespace platform {

// The dialog manager places controls in dialog units, which follow the font's rounded average
// character width: at 144 DPI a dialog comes out up to several per cent wider than one and a
// half times its size at 96 DPI. This object works out the dialog's layout at 96 DPI (from the
// template's dialog units and the font at 96 DPI) and places every control at that layout
// scaled to the dialog's DPI, at once and again on each DPI change, always from the same
// layout so that rounding never adds up. The controls' font is scaled likewise; the dialog's own
// font stays the dialog manager's, the controls get one of ours, deleted once unused.
class DialogDpiScaler {
 public:
  DialogDpiScaler() = default;
  DialogDpiScaler(const DialogDpiScaler&) = delete;
  DialogDpiScaler& operator=(const DialogDpiScaler&) = delete;

  // Call from the dialog's initialisation, once its controls exist: works out the layout at
  // 96 DPI and, at another DPI, lays the dialog out again in proportion (the window keeps its
  // top-left corner). It also keeps newer Windows from rescaling the dialog by itself.
  void Attach(HWND dialog);
  // The DPI the dialog is laid out for.
  UINT GetDpi() const { return m_dpi; }
  // For WM_DPICHANGED: the dialog takes the rectangle the system suggests (screen coordinates),
  // its controls their places, sizes and font at the new DPI.
  void Rescale(UINT dpi, const RECT& suggested);

 private:
  struct Control {
    HWND hwnd;
    RECT rect;  // in the dialog's client area, at 96 DPI
  };
  // The layout at 96 DPI of what the dialog manager placed at `m_dpi`.
  void WorkOutLayoutAt96(SIZE& client);
  void PlaceControls();
  void SetControlsFont();
  int Scale(int value) const { return ScaleForDpi(value, m_dpi); }

  HWND m_dialog = nullptr;
  UINT m_createdDpi = kDefaultDpi;
  UINT m_dpi = kDefaultDpi;
  std::vector<Control> m_controls;
  LOGFONTA m_createdFont = {};
  bool m_hasFont = false;
  Font m_font;
};

}  // namespace platform
