// Where a top-level window stands on the screen.
#include "platform/WindowPlacement.h"

namespace platform {

void CenterOnScreen(HWND window) {
  RECT rect;
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  if (!::GetWindowRect(window, &rect) ||
      !::GetMonitorInfoA(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) {
    return;
  }
  const RECT& area = monitor.rcWork;
  int width = rect.right - rect.left;
  int height = rect.bottom - rect.top;
  int x = area.left + (area.right - area.left - width) / 2;
  int y = area.top + (area.bottom - area.top - height) / 2;
  // A window larger than the work area keeps its top left corner on screen.
  x = x < area.left ? area.left : x;
  y = y < area.top ? area.top : y;
  ::SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace platform
