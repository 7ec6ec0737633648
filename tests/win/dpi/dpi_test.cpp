// Lengths at 96 DPI and at other DPIs, the nearest image size, and what the system reports.
#include <windows.h>
#include <gtest/gtest.h>

#include "platform/Dpi.h"

namespace {

struct ScaleCase {
  int value;
  UINT dpi;
  int scaled;
};

TEST(DpiScale, LengthsAt96DpiBecomeLengthsAtTheDpiRoundedToTheNearestPixel) {
  const ScaleCase cases[] = {
      {150, 96, 150}, {150, 144, 225}, {151, 144, 227},  // 226.5 rounds up
      {16, 120, 20},  {16, 144, 24},   {16, 192, 32},   {0, 144, 0}, {150, 72, 113},
  };
  for (const ScaleCase& c : cases) {
    EXPECT_EQ(c.scaled, platform::ScaleForDpi(c.value, c.dpi)) << c.value << " at " << c.dpi;
  }
}

TEST(DpiScale, AWidthStoredAt96DpiComesBackUnchangedFromAnyDpiOf96OrMore) {
  // The column widths go to the list scaled and come back unscaled: a dialog that is opened
  // and closed at any DPI must store what it read.
  for (UINT dpi : {96u, 110u, 120u, 144u, 168u, 192u, 240u, 288u}) {
    for (int width = 0; width <= 2000; ++width) {
      ASSERT_EQ(width, platform::UnscaleForDpi(platform::ScaleForDpi(width, dpi), dpi)) << width << " at " << dpi;
    }
  }
}

TEST(DpiScale, UnscaleOfANonsenseDpiLeavesTheLength) { EXPECT_EQ(37, platform::UnscaleForDpi(37, 0)); }

struct NearestCase {
  int wanted;
  int nearest;
};

TEST(DpiNearestSize, PicksTheClosestSizeAndTheLargerOfTwoEquallyClose) {
  const NearestCase cases[] = {
      {8, 16}, {16, 16}, {17, 16}, {18, 20}, {20, 20}, {22, 24},  // 18 and 22: ties
      {27, 24}, {28, 32}, {29, 32}, {32, 32}, {40, 32}, {64, 32},
  };
  for (const NearestCase& c : cases) {
    EXPECT_EQ(c.nearest, platform::NearestSize(c.wanted, {16, 20, 24, 32})) << c.wanted;
  }
  EXPECT_EQ(0, platform::NearestSize(5, {}));
}

TEST(DpiSystem, TheWindowAndTheScreenAgreeWithTheDeviceContext) {
  HDC screen = ::GetDC(nullptr);
  UINT logPixels = static_cast<UINT>(::GetDeviceCaps(screen, LOGPIXELSX));
  ::ReleaseDC(nullptr, screen);
  EXPECT_EQ(logPixels, platform::GetScreenDpi());
  // No window: the screen's DPI.
  EXPECT_EQ(logPixels, platform::GetWindowDpi(nullptr));
  HWND window = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(nullptr, window);
  EXPECT_EQ(logPixels, platform::GetWindowDpi(window));
  ::DestroyWindow(window);
}

TEST(DpiSystem, IconMetricsFollowTheDpiAsked) {
  struct MetricCase {
    int index;
    UINT dpi;
    int size;
  };
  const MetricCase cases[] = {
      {SM_CXICON, 96, 32}, {SM_CXICON, 144, 48}, {SM_CXICON, 192, 64},
      {SM_CXSMICON, 96, 16}, {SM_CXSMICON, 120, 20}, {SM_CXSMICON, 144, 24},
  };
  for (const MetricCase& c : cases) {
    EXPECT_EQ(c.size, platform::GetSystemMetricForDpi(c.index, c.dpi)) << c.index << " at " << c.dpi;
  }
}

}  // namespace
