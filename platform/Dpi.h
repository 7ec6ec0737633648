// Dots per inch of windows, and sizes that follow them. The per-monitor functions of newer
// Windows are looked up at run time; on older systems every window has the system's DPI.
#pragma once
#include <windows.h>

#include <initializer_list>

namespace platform {

// The DPI at which Windows draws everything at its nominal size (100 %).
constexpr UINT kDefaultDpi = 96;

// WM_GETDPISCALEDSIZE of Windows 10 1703, which the headers for Windows 7 leave out: wParam is
// the new DPI, lParam a SIZE to fill with the window's size at it; TRUE when filled.
constexpr UINT kMessageGetDpiScaledSize = 0x02E4;

// A length given at 96 DPI, at `dpi` (rounded to the nearest pixel).
int ScaleForDpi(int value, UINT dpi);
// A length measured at `dpi`, back at 96 DPI. For dpi >= 96 it undoes ScaleForDpi exactly.
int UnscaleForDpi(int value, UINT dpi);

// The DPI the window is drawn at: its monitor's where the system knows per-monitor DPI
// (GetDpiForWindow), else the screen's.
UINT GetWindowDpi(HWND window);
// The DPI of the screen as the system reports it to this process (LOGPIXELSX).
UINT GetScreenDpi();
// The DPI of a monitor: its own where the system knows per-monitor DPI (GetDpiForMonitor,
// Windows 8.1 and later), else the screen's, which every monitor then shares.
UINT GetMonitorDpi(HMONITOR monitor);
// The size of a window's frame (caption and borders) at `dpi`: the window's size less its client
// area. False where the system cannot tell it for another DPI (before Windows 10).
bool GetFrameSizeForDpi(DWORD style, DWORD exStyle, UINT dpi, SIZE& frame);
// A system metric (SM_CXICON, ...) at `dpi`.
int GetSystemMetricForDpi(int index, UINT dpi);

// The size among `sizes` closest to `wanted`; of two equally close, the larger.
int NearestSize(int wanted, std::initializer_list<int> sizes);

// Stops the dialog manager of newer Windows from rescaling the dialog by itself on a DPI
// change, for dialogs that rescale themselves (see DialogDpiScaler). Nothing on older systems.
void DisableAutomaticDialogScaling(HWND dialog);

}  // namespace platform
