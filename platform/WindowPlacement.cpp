// Where a top-level window stands on the screen.
#include "platform/WindowPlacement.h"

#include "platform/MonitorLayout.h"

namespace platform {
namespace {

bool WorkAreaOf(HMONITOR monitorHandle, RECT& area) {
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  if (!monitorHandle || !::GetMonitorInfoA(monitorHandle, &monitor)) return false;
  area = monitor.rcWork;
  return true;
}

void MoveTo(HWND window, int x, int y) {
  ::SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Centres the window in the work area (see CentreInWorkArea).
void CenterInWorkArea(HWND window, const RECT& area) {
  RECT rect;
  if (!::GetWindowRect(window, &rect)) return;
  ScreenRect placed =
      CentreInWorkArea({area.left, area.top, area.right, area.bottom}, rect.right - rect.left, rect.bottom - rect.top);
  MoveTo(window, placed.left, placed.top);
}

// Moves the window so that its centre is the centre of `around`, kept inside `area`: a window
// larger than the area keeps its top left corner in it.
void CenterOn(HWND window, const RECT& around, const RECT& area) {
  RECT rect;
  if (!::GetWindowRect(window, &rect)) return;
  int width = rect.right - rect.left;
  int height = rect.bottom - rect.top;
  int x = around.left + (around.right - around.left - width) / 2;
  int y = around.top + (around.bottom - around.top - height) / 2;
  if (x + width > area.right) x = area.right - width;
  if (y + height > area.bottom) y = area.bottom - height;
  if (x < area.left) x = area.left;
  if (y < area.top) y = area.top;
  MoveTo(window, x, y);
}

}  // namespace

void PlaceForOpening(HWND window, const std::optional<HomeMonitor>& home) {
  HWND owner = ::GetWindow(window, GW_OWNER);
  RECT ownerRect;
  RECT area;
  if (owner && ::IsWindowVisible(owner) && !::IsIconic(owner) && ::GetWindowRect(owner, &ownerRect) &&
      WorkAreaOf(::MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), area)) {
    CenterOn(window, ownerRect, area);
    return;
  }
  if (home) {
    CenterInWorkArea(window, home->workArea);
    return;
  }
  HMONITOR monitor = nullptr;
  if (owner) {
    monitor = ::MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST);
  } else {
    POINT cursor = {};
    ::GetCursorPos(&cursor);
    monitor = ::MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST);
  }
  if (WorkAreaOf(monitor, area)) CenterInWorkArea(window, area);
}

}  // namespace platform
