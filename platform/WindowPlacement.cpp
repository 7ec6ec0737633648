// Where a top-level window stands on the screen.
#include "platform/WindowPlacement.h"

#include "platform/MonitorLayout.h"

namespace platform {
namespace {

// Fills area only when it returns true; a null monitor handle gives false.
bool WorkAreaOf(HMONITOR monitorHandle, RECT& area) {
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  if (!monitorHandle || !::GetMonitorInfoA(monitorHandle, &monitor)) return false;
  area = monitor.rcWork;
  return true;
}

// Changes the position alone: size, stacking order and activation stay as they are.
void MoveTo(HWND window, int x, int y) {
  ::SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

ScreenRect ToScreenRect(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

// Moves the window to where CentreInWorkArea puts it: centred on `around`, else on the work area.
void MoveCentred(HWND window, const RECT& area, const RECT* around = nullptr) {
  RECT rect;
  // A window whose rectangle cannot be read stays where it is.
  if (!::GetWindowRect(window, &rect)) return;
  std::optional<ScreenRect> centre;
  if (around) centre = ToScreenRect(*around);
  const ScreenRect placed =
      CentreInWorkArea(ToScreenRect(area), rect.right - rect.left, rect.bottom - rect.top, centre);
  MoveTo(window, placed.left, placed.top);
}

}  // namespace

void PlaceForOpening(HWND window, const std::optional<HomeMonitor>& home) {
  HWND owner = ::GetWindow(window, GW_OWNER);
  RECT ownerRect;
  RECT area;
  // A minimized owner's rectangle is not where the user sees it, so it is no use for centring. If
  // any of these steps fails, the choice falls through to the home monitor.
  if (owner && ::IsWindowVisible(owner) && !::IsIconic(owner) && ::GetWindowRect(owner, &ownerRect) &&
      WorkAreaOf(::MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), area)) {
    MoveCentred(window, area, &ownerRect);
    return;
  }
  if (home) {
    MoveCentred(window, home->workArea);
    return;
  }
  HMONITOR monitor = nullptr;
  // An owner that is hidden or minimized still decides the monitor.
  if (owner) {
    monitor = ::MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST);
  } else {
    // Zeroed, so that a failed cursor query still gives a defined point, and the nearest monitor
    // to it is taken.
    POINT cursor = {};
    ::GetCursorPos(&cursor);
    monitor = ::MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST);
  }
  // Without a work area the window is not moved.
  if (WorkAreaOf(monitor, area)) MoveCentred(window, area);
}

}  // namespace platform
