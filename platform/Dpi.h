// Dots per inch of windows, and sizes that follow them. The per-monitor functions of newer
// Windows are looked up at run time; on older systems every window has the system's DPI.
#pragma once
#include <windows.h>

#include <initializer_list>

namespace platform {

// The DPI at which Windows draws everything at its nominal size (100 %).
constexpr UINT kDefaultDpi = 96;

// A length given at 96 DPI, at `dpi` (rounded to the nearest pixel).
int ScaleForDpi(int value, UINT dpi);
// A length measured at `dpi`, back at 96 DPI. For dpi >= 96 it undoes ScaleForDpi exactly.
int UnscaleForDpi(int value, UINT dpi);

// The DPI the window is drawn at: its monitor's where the system knows per-monitor DPI
// (GetDpiForWindow), else the screen's.
UINT GetWindowDpi(HWND window);
// The DPI of the screen as the system reports it to this process (LOGPIXELSX).
UINT GetScreenDpi();
// A system metric (SM_CXICON, ...) at `dpi`.
int GetSystemMetricForDpi(int index, UINT dpi);

// The size among `sizes` closest to `wanted`; of two equally close, the larger.
int NearestSize(int wanted, std::initializer_list<int> sizes);

// Stops the dialog manager of newer Windows from rescaling the dialog by itself on a DPI
// change, for dialogs that rescale themselves (see DialogDpiScaler). Nothing on older systems.
void DisableAutomaticDialogScaling(HWND dialog);

}  // namespace platform
