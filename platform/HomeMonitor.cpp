// The monitor that the program's windows open on, decided once as the program starts.
#include "platform/HomeMonitor.h"

#include <vector>

#include "platform/Dpi.h"
#include "platform/MonitorLayout.h"

namespace platform {
namespace {

ScreenRect ToScreenRect(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, RECT*, LPARAM context) {
  auto* monitors = reinterpret_cast<std::vector<MonitorFacts>*>(context);
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  if (!::GetMonitorInfoA(monitor, &info)) return TRUE;
  monitors->push_back({ToScreenRect(info.rcMonitor), ToScreenRect(info.rcWork), GetMonitorDpi(monitor),
                       (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
  return TRUE;
}

// The window the user was working in: a visible window that is not the desktop and not
// minimized (a minimized window stands far off every screen).
std::optional<ScreenRect> ForegroundWindowRect() {
  HWND foreground = ::GetForegroundWindow();
  if (!foreground || foreground == ::GetDesktopWindow() || foreground == ::GetShellWindow()) return std::nullopt;
  RECT rect = {};
  if (!::IsWindowVisible(foreground) || ::IsIconic(foreground) || !::GetWindowRect(foreground, &rect)) {
    return std::nullopt;
  }
  return ToScreenRect(rect);
}

std::optional<ScreenPoint> CursorPoint() {
  POINT cursor = {};
  if (!::GetCursorPos(&cursor)) return std::nullopt;
  return ScreenPoint{cursor.x, cursor.y};
}

}  // namespace

std::optional<HomeMonitor> FindHomeMonitor() {
  std::vector<MonitorFacts> monitors;
  ::EnumDisplayMonitors(nullptr, nullptr, &AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  std::optional<size_t> home = ChooseHomeMonitor(monitors, ForegroundWindowRect(), CursorPoint());
  if (!home) return std::nullopt;
  const ScreenRect& area = monitors[*home].workArea;
  return HomeMonitor{{area.left, area.top, area.right, area.bottom}, monitors[*home].dpi};
}

}  // namespace platform
