// Dots per inch of windows, and sizes that follow them.
#include "platform/Dpi.h"

#include <cstdlib>

#include "platform/Library.h"

namespace platform {
namespace {

// A function of user32.dll that older systems lack; null there. Looked up at each use: the
// calls are rare (a dialog's start and a DPI change) and nothing is kept between them.
template <typename Function>
Function FindUser32Function(const char* name) {
  HMODULE user32 = ::GetModuleHandleA("user32.dll");
  FARPROC found = user32 ? ::GetProcAddress(user32, name) : nullptr;
  // FARPROC is only a generic function pointer: the caller names the real type.
  return reinterpret_cast<Function>(reinterpret_cast<void*>(found));
}

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using GetSystemMetricsForDpiFunction = int(WINAPI*)(int, UINT);
using SetDialogDpiChangeBehaviorFunction = BOOL(WINAPI*)(HWND, int, int);
using AdjustWindowRectExForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);

// MONITOR_DPI_TYPE: MDT_EFFECTIVE_DPI, the DPI the user's scaling gives the monitor.
constexpr int kEffectiveDpi = 0;

// DIALOG_DPI_CHANGE_BEHAVIORS: DDC_DISABLE_ALL.
constexpr int kDialogDpiChangeDisableAll = 1;

}  // namespace

int ScaleForDpi(int value, UINT dpi) { return ::MulDiv(value, static_cast<int>(dpi), kDefaultDpi); }

int UnscaleForDpi(int value, UINT dpi) {
  if (dpi == 0) return value;
  return ::MulDiv(value, kDefaultDpi, static_cast<int>(dpi));
}

UINT GetScreenDpi() {
  HDC screen = ::GetDC(nullptr);
  int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen) ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : kDefaultDpi;
}

UINT GetWindowDpi(HWND window) {
  const auto getDpiForWindow = FindUser32Function<GetDpiForWindowFunction>("GetDpiForWindow");
  UINT dpi = getDpiForWindow && window ? getDpiForWindow(window) : 0;
  return dpi ? dpi : GetScreenDpi();
}

UINT GetMonitorDpi(HMONITOR monitor) {
  // shcore.dll comes with Windows 8.1.
  Library shcore;
  UINT dpi = 0;
  if (monitor && shcore.LoadFromSystemFolder("shcore.dll") == 0) {
    const auto getDpiForMonitor = reinterpret_cast<GetDpiForMonitorFunction>(
        reinterpret_cast<void*>(::GetProcAddress(shcore.get(), "GetDpiForMonitor")));
    UINT dpiY = 0;
    if (getDpiForMonitor && getDpiForMonitor(monitor, kEffectiveDpi, &dpi, &dpiY) != S_OK) dpi = 0;
  }
  return dpi ? dpi : GetScreenDpi();
}

bool GetFrameSizeForDpi(DWORD style, DWORD exStyle, UINT dpi, SIZE& frame) {
  const auto adjust = FindUser32Function<AdjustWindowRectExForDpiFunction>("AdjustWindowRectExForDpi");
  RECT rect = {0, 0, 0, 0};
  if (!adjust || !adjust(&rect, style, FALSE, exStyle, dpi)) return false;
  frame = {rect.right - rect.left, rect.bottom - rect.top};
  return true;
}

int GetSystemMetricForDpi(int index, UINT dpi) {
  const auto getSystemMetricsForDpi = FindUser32Function<GetSystemMetricsForDpiFunction>("GetSystemMetricsForDpi");
  if (getSystemMetricsForDpi) return getSystemMetricsForDpi(index, dpi);
  // Older systems give every metric at the screen's DPI.
  return ::MulDiv(::GetSystemMetrics(index), static_cast<int>(dpi), static_cast<int>(GetScreenDpi()));
}

int NearestSize(int wanted, std::initializer_list<int> sizes) {
  int best = 0;
  bool found = false;
  for (int size : sizes) {
    int distance = std::abs(size - wanted);
    int bestDistance = std::abs(best - wanted);
    if (!found || distance < bestDistance || (distance == bestDistance && size > best)) best = size;
    found = true;
  }
  return best;
}

void DisableAutomaticDialogScaling(HWND dialog) {
  const auto setBehavior = FindUser32Function<SetDialogDpiChangeBehaviorFunction>("SetDialogDpiChangeBehavior");
  if (setBehavior && dialog) setBehavior(dialog, kDialogDpiChangeDisableAll, kDialogDpiChangeDisableAll);
}

}  // namespace platform
