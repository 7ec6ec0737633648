// Which monitor the program's windows open on, at which DPI, and where on it: plain rules over
// a list of monitors, free of Win32.
#pragma once
#include <cstddef>
#include <optional>
#include <vector>

namespace platform {

// A rectangle in virtual-screen pixels, right and bottom exclusive (as RECT).
struct ScreenRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const ScreenRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

struct ScreenPoint {
  int x = 0;
  int y = 0;
};

// One monitor as the system describes it.
struct MonitorFacts {
  ScreenRect bounds;
  ScreenRect workArea;  // bounds less the taskbar and other docked bars
  unsigned dpi = 96;
  bool primary = false;
};

// The monitor nearest to a rectangle, as the system's MONITOR_DEFAULTTONEAREST rule has it: the
// one it overlaps most, else the one closest to it. Of equal candidates the primary, then the
// first. Nothing for an empty list.
std::optional<size_t> NearestMonitorToRect(const std::vector<MonitorFacts>& monitors, const ScreenRect& rect);
// The same for a point: the monitor that holds it, else the closest one.
std::optional<size_t> NearestMonitorToPoint(const std::vector<MonitorFacts>& monitors, const ScreenPoint& point);

// The monitor the program opens on: the one of the window that was in the foreground when it
// started (the tool that started it), else the cursor's, else the primary (else the first).
// Nothing for an empty list.
std::optional<size_t> ChooseHomeMonitor(const std::vector<MonitorFacts>& monitors,
                                        const std::optional<ScreenRect>& foreground,
                                        const std::optional<ScreenPoint>& cursor);

// A window of that size centred on `around` (by default the work area itself) and kept inside
// the work area. One larger than the work area keeps its top left corner in it (its title bar
// stays reachable).
ScreenRect CentreInWorkArea(const ScreenRect& workArea, int width, int height,
                            const std::optional<ScreenRect>& around = std::nullopt);

}  // namespace platform
