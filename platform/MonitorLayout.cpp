// Which monitor the program's windows open on, at which DPI, and where on it.
#include "platform/MonitorLayout.h"

#include <algorithm>
#include <cstdint>

namespace platform {
namespace {

std::int64_t OverlapArea(const ScreenRect& a, const ScreenRect& b) {
  const std::int64_t width = std::min(a.right, b.right) - std::max(a.left, b.left);
  const std::int64_t height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  return width > 0 && height > 0 ? width * height : 0;
}

// The gap between two ranges [a0, a1) and [b0, b1) on one axis; 0 where they meet or overlap.
std::int64_t Gap(int a0, int a1, int b0, int b1) {
  if (a1 <= b0) return static_cast<std::int64_t>(b0) - a1;
  if (b1 <= a0) return static_cast<std::int64_t>(a0) - b1;
  return 0;
}

std::int64_t SquaredDistance(const ScreenRect& a, const ScreenRect& b) {
  const std::int64_t dx = Gap(a.left, a.right, b.left, b.right);
  const std::int64_t dy = Gap(a.top, a.bottom, b.top, b.bottom);
  return dx * dx + dy * dy;
}

// The best monitor by (more overlap, then less distance), the primary winning a tie.
std::optional<size_t> Nearest(const std::vector<MonitorFacts>& monitors, const ScreenRect& rect) {
  std::optional<size_t> best;
  std::int64_t bestOverlap = 0;
  std::int64_t bestDistance = 0;
  for (size_t i = 0; i < monitors.size(); ++i) {
    const std::int64_t overlap = OverlapArea(monitors[i].bounds, rect);
    const std::int64_t distance = overlap > 0 ? 0 : SquaredDistance(monitors[i].bounds, rect);
    bool better = !best;
    if (best) {
      if (overlap != bestOverlap) {
        better = overlap > bestOverlap;
      } else if (distance != bestDistance) {
        better = distance < bestDistance;
      } else {
        better = monitors[i].primary && !monitors[*best].primary;
      }
    }
    if (better) {
      best = i;
      bestOverlap = overlap;
      bestDistance = distance;
    }
  }
  return best;
}

// Places a length centred on [centreLow, centreHigh), inside [low, high) as far as it fits, but
// never starting before low.
int CentreOnAxis(int centreLow, int centreHigh, int low, int high, int length) {
  int start = centreLow + (centreHigh - centreLow - length) / 2;
  if (start + length > high) start = high - length;
  return std::max(start, low);
}

}  // namespace

std::optional<size_t> NearestMonitorToRect(const std::vector<MonitorFacts>& monitors, const ScreenRect& rect) {
  // An empty rectangle overlaps nothing: it counts as the point at its corner.
  if (rect.Width() <= 0 || rect.Height() <= 0) return NearestMonitorToPoint(monitors, {rect.left, rect.top});
  return Nearest(monitors, rect);
}

std::optional<size_t> NearestMonitorToPoint(const std::vector<MonitorFacts>& monitors, const ScreenPoint& point) {
  return Nearest(monitors, {point.x, point.y, point.x + 1, point.y + 1});
}

std::optional<size_t> ChooseHomeMonitor(const std::vector<MonitorFacts>& monitors,
                                        const std::optional<ScreenRect>& foreground,
                                        const std::optional<ScreenPoint>& cursor) {
  if (monitors.empty()) return std::nullopt;
  if (foreground) return NearestMonitorToRect(monitors, *foreground);
  if (cursor) return NearestMonitorToPoint(monitors, *cursor);
  for (size_t i = 0; i < monitors.size(); ++i) {
    if (monitors[i].primary) return i;
  }
  return 0;
}

ScreenRect CentreInWorkArea(const ScreenRect& workArea, int width, int height,
                            const std::optional<ScreenRect>& around) {
  const ScreenRect& centre = around ? *around : workArea;
  const int left = CentreOnAxis(centre.left, centre.right, workArea.left, workArea.right, width);
  const int top = CentreOnAxis(centre.top, centre.bottom, workArea.top, workArea.bottom, height);
  return {left, top, left + width, top + height};
}

}  // namespace platform
