// Where a top-level window stands on the screen.
#include "platform/WindowPlacement.h"

namespace platform {
namespace {

bool WorkAreaOf(HMONITOR monitorHandle, RECT& area) {
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  if (!monitorHandle || !::GetMonitorInfoA(monitorHandle, &monitor)) return false;
  area = monitor.rcWork;
  return true;
}

// Moves the window so that its centre is the centre of `around`, kept inside `area`: a window
// larger than the area keeps its top left corner in it.
void CenterIn(HWND window, const RECT& around, const RECT& area) {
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
  ::SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void CenterOnOwnerOrWorkArea(HWND window) {
  HWND owner = ::GetWindow(window, GW_OWNER);
  HMONITOR monitor = nullptr;
  if (owner) {
    monitor = ::MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST);
  } else {
    POINT cursor = {};
    ::GetCursorPos(&cursor);
    monitor = ::MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST);
  }
  RECT area;
  if (!WorkAreaOf(monitor, area)) return;
  RECT ownerRect;
  if (owner && ::IsWindowVisible(owner) && !::IsIconic(owner) && ::GetWindowRect(owner, &ownerRect)) {
    CenterIn(window, ownerRect, area);
  } else {
    CenterIn(window, area, area);
  }
}

}  // namespace platform
