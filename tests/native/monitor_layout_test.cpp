// The monitor the program opens on, its DPI, and the place of a window in its work area, on
// desks that Wine cannot show: mixed DPIs, monitors left of and above the primary, taskbars on
// every side.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/MonitorLayout.h"

namespace {

using platform::ChooseHomeMonitor;
using platform::MonitorFacts;
using platform::ScreenPoint;
using platform::ScreenRect;

// A laptop at 150 % (taskbar at the bottom) with an external screen at 100 % on its right
// (taskbar on its right edge).
const std::vector<MonitorFacts> kLaptopAndScreenRight = {
    {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 144, true},
    {{1920, 0, 4480, 1440}, {1920, 0, 4400, 1440}, 96, false},
};
// The external screen (125 %, taskbar on its left edge) left of the primary: negative x. The
// primary comes second, as enumeration may give it.
const std::vector<MonitorFacts> kScreenLeft = {
    {{-1280, 0, 0, 1024}, {-1232, 0, 0, 1024}, 120, false},
    {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96, true},
};
// A screen above the primary (taskbar at its top edge): negative y; and a third one at 200 %
// below right that touches neither, with a gap between.
const std::vector<MonitorFacts> kScreenAboveAndApart = {
    {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96, true},
    {{0, -1080, 1920, 0}, {0, -1040, 1920, 0}, 144, false},
    {{2000, 1200, 3920, 2280}, {2000, 1200, 3920, 2280}, 192, false},
};

// `expected` is an index into `*monitors`, not a rank, so the primary of kScreenLeft is 1 there
// because it is listed second. An empty `foreground` or `cursor` means that there is none to go
// by, and an empty `expected` means that no monitor can be chosen.
struct ChoiceCase {
  const char* what;
  const std::vector<MonitorFacts>* monitors;
  std::optional<ScreenRect> foreground;
  std::optional<ScreenPoint> cursor;
  std::optional<size_t> expected;
};

// Rectangles are left, top, right, bottom, with right and bottom just outside: x 1919 is still the
// laptop's and 1920 the next screen's. The largest overlap wins: 1500 to 2000 has 420 columns on
// the laptop and 80 on the right, so 0. At 1820 to 2020 each has 100, and the primary settles the
// tie. Off all screens the nearest one wins: the cursor at 1990,1190 is 10 columns and 10 rows
// from the screen apart, but about 70 and 110 from the primary.
TEST(MonitorLayoutTest, TheHomeMonitorIsTheForegroundWindowsElseTheCursorsElseThePrimary) {
  // A named vector, because the cases keep a pointer to their monitors and this one must live
  // until the loop is done.
  const std::vector<MonitorFacts> none;
  const ChoiceCase cases[] = {
      {"foreground window on the right screen, cursor on the laptop", &kLaptopAndScreenRight,
       ScreenRect{2500, 300, 3100, 800}, ScreenPoint{100, 100}, 1},
      {"foreground window mostly on the laptop", &kLaptopAndScreenRight, ScreenRect{1500, 100, 2000, 400},
       ScreenPoint{3000, 100}, 0},
      {"foreground window mostly on the right screen", &kLaptopAndScreenRight, ScreenRect{1800, 100, 2300, 400},
       ScreenPoint{100, 100}, 1},
      {"foreground window half on each: the primary", &kLaptopAndScreenRight, ScreenRect{1820, 100, 2020, 400},
       std::nullopt, 0},
      {"foreground window off every screen, nearest the right one", &kLaptopAndScreenRight,
       ScreenRect{5000, 200, 5400, 500}, std::nullopt, 1},
      {"no foreground window: the cursor's monitor", &kLaptopAndScreenRight, std::nullopt, ScreenPoint{4479, 1439}, 1},
      {"cursor on the last column of the laptop", &kLaptopAndScreenRight, std::nullopt, ScreenPoint{1919, 0}, 0},
      {"cursor on the screen left of the primary", &kScreenLeft, std::nullopt, ScreenPoint{-1, 500}, 0},
      {"cursor on the primary's first column", &kScreenLeft, std::nullopt, ScreenPoint{0, 500}, 1},
      {"foreground window on the left screen", &kScreenLeft, ScreenRect{-1100, 200, -600, 600}, std::nullopt, 0},
      {"cursor on the screen above the primary", &kScreenAboveAndApart, std::nullopt, ScreenPoint{960, -1}, 1},
      {"cursor in the gap, nearer the screen apart", &kScreenAboveAndApart, std::nullopt, ScreenPoint{1990, 1190}, 2},
      {"cursor below everything, under the primary", &kScreenAboveAndApart, std::nullopt, ScreenPoint{500, 1500}, 0},
      {"an empty foreground rectangle counts as its corner", &kScreenAboveAndApart, ScreenRect{2100, 1300, 2100, 1300},
       ScreenPoint{0, 0}, 2},
      {"neither: the primary, listed second", &kScreenLeft, std::nullopt, std::nullopt, 1},
      {"no monitors", &none, ScreenRect{0, 0, 10, 10}, ScreenPoint{0, 0}, std::nullopt},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Comparing the optionals also checks whether there is an answer at all: the last case must
    // give none, although it has both a rectangle and a cursor.
    EXPECT_EQ(c.expected, ChooseHomeMonitor(*c.monitors, c.foreground, c.cursor));
  }
}

// ChooseHomeMonitor returns an index, so the DPI is looked up in the same vector that was passed
// in. An index used with another list would give the DPI of an unrelated monitor.
TEST(MonitorLayoutTest, TheDpiIsThatOfTheChosenMonitor) {
  // The laptop at 150 % and the screen at 100 %: each window's DPI is its own monitor's.
  std::optional<size_t> home = ChooseHomeMonitor(kLaptopAndScreenRight, ScreenRect{2500, 300, 3100, 800}, {});
  // ASSERT rather than EXPECT: the next line dereferences the optional, which is undefined when it
  // is empty.
  ASSERT_TRUE(home);
  EXPECT_EQ(96u, kLaptopAndScreenRight[*home].dpi);
  home = ChooseHomeMonitor(kLaptopAndScreenRight, std::nullopt, ScreenPoint{10, 10});
  ASSERT_TRUE(home);
  EXPECT_EQ(144u, kLaptopAndScreenRight[*home].dpi);
  // The point 3000,2000 lies inside the third monitor, which spans 2000 to 3920 and 1200 to 2280,
  // so its 192 DPI is expected.
  home = ChooseHomeMonitor(kScreenAboveAndApart, std::nullopt, ScreenPoint{3000, 2000});
  ASSERT_TRUE(home);
  EXPECT_EQ(192u, kScreenAboveAndApart[*home].dpi);
}

// `expected` is in screen coordinates, not relative to the work area, so its left and top already
// include the area's own origin, which may be negative.
struct CentreCase {
  const char* what;
  ScreenRect workArea;
  int width;
  int height;
  ScreenRect expected;
};

// Half the spare room goes before the window, counted from the area's origin: with the taskbar on
// the left, 48 + (1872 - 400) / 2 = 784. An odd remainder is cut: (1001 - 400) / 2 gives 300. A
// window larger than the area in one direction is pinned to the left or top edge in that direction
// and still centred in the other: 1500 wide in 1232 starts at -1232, while its top is (1024 - 300)
// / 2 = 362.
TEST(MonitorLayoutTest, AWindowOpensCentredInTheWorkAreaAndALargerOneKeepsItsTopLeftInIt) {
  const CentreCase cases[] = {
      {"taskbar at the bottom", {0, 0, 1920, 1040}, 400, 300, {760, 370, 1160, 670}},
      {"taskbar at the top", {0, 40, 1920, 1080}, 400, 300, {760, 410, 1160, 710}},
      {"taskbar on the left", {48, 0, 1920, 1080}, 400, 300, {784, 390, 1184, 690}},
      {"taskbar on the right", {1920, 0, 4400, 1440}, 400, 300, {2960, 570, 3360, 870}},
      {"left of the primary", {-1232, 0, 0, 1024}, 400, 300, {-816, 362, -416, 662}},
      {"above the primary", {0, -1040, 1920, 0}, 400, 300, {760, -670, 1160, -370}},
      {"an odd remainder rounds towards the top left", {0, 0, 1001, 601}, 400, 300, {300, 150, 700, 450}},
      {"exactly the work area", {-1232, 0, 0, 1024}, 1232, 1024, {-1232, 0, 0, 1024}},
      {"wider than the work area", {-1232, 0, 0, 1024}, 1500, 300, {-1232, 362, 268, 662}},
      {"taller than the work area", {0, -1040, 1920, 0}, 400, 1200, {760, -1040, 1160, 160}},
      {"larger both ways, taskbar on the left", {48, 0, 1920, 1080}, 2000, 1100, {48, 0, 2048, 1100}},
  };
  for (const CentreCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenRect placed = platform::CentreInWorkArea(c.workArea, c.width, c.height);
    // One check for each edge, so that a failure names the edge that is off.
    EXPECT_EQ(c.expected.left, placed.left);
    EXPECT_EQ(c.expected.top, placed.top);
    EXPECT_EQ(c.expected.right, placed.right);
    EXPECT_EQ(c.expected.bottom, placed.bottom);
  }
}

// `width` and `height` are the size of the window being placed. `around` may lie partly or wholly
// outside `workArea`, as several cases have it.
struct CentreOnCase {
  const char* what;
  ScreenRect workArea;
  ScreenRect around;  // the owner window
  int width;
  int height;
  ScreenRect expected;
};

// The window is centred on the owner first and then moved into the area with its size kept. The
// owner at the right edge has its centre at x 1900, so a window 400 wide would span 1700 to 2100;
// it moves back to 1520 to 1920. When the window is larger than the area, the left and top edges
// must win: 1000 columns in 800 start at 0, not at 800 - 1000 = -200.
TEST(MonitorLayoutTest, AWindowOverItsOwnerIsCentredOnItAndKeptInsideTheWorkArea) {
  const CentreOnCase cases[] = {
      {"owner in the middle", {0, 0, 1920, 1040}, {560, 270, 1360, 770}, 400, 300, {760, 370, 1160, 670}},
      {"owner off centre", {0, 0, 1920, 1040}, {100, 100, 700, 500}, 200, 100, {300, 250, 500, 350}},
      {"owner at the right edge", {0, 0, 1920, 1040}, {1800, 300, 2000, 400}, 400, 300, {1520, 200, 1920, 500}},
      {"owner below the area", {0, 0, 1920, 1040}, {800, 1000, 1000, 1200}, 400, 300, {700, 740, 1100, 1040}},
      {"owner at the left edge", {48, 0, 1920, 1080}, {0, 300, 100, 400}, 400, 300, {48, 200, 448, 500}},
      {"owner above the area", {0, 40, 1920, 1080}, {800, 0, 1000, 40}, 400, 300, {700, 40, 1100, 340}},
      {"monitor left of the primary", {-1232, 0, 0, 1024}, {-900, 100, -500, 400}, 200, 100, {-800, 200, -600, 300}},
      {"larger than the area", {0, 0, 800, 600}, {100, 100, 300, 300}, 1000, 700, {0, 0, 1000, 700}},
  };
  for (const CentreOnCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.expected, platform::CentreInWorkArea(c.workArea, c.width, c.height, c.around));
  }
}

}  // namespace
