// The dialog as the screen shows it: saved as a PNG file, and its Japanese text drawn with real
// glyphs rather than the empty boxes of a missing font.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <set>
#include <vector>

#include "EndToEnd.h"
#include "ScreenImage.h"
#include "UiDriver.h"

namespace {

constexpr int kPrinterStatic = 1001;
constexpr int kInk = 128;  // darker pixels than this are text

// The image split at columns without ink: one piece per glyph, or per part of a glyph whose
// strokes stand apart. Each piece is cut to its inked rows and kept as a pattern of ink.
std::vector<std::vector<bool>> InkPieces(const ScreenImage& image) {
  std::vector<std::vector<bool>> pieces;
  auto inked = [&](int x) {
    for (int y = 0; y < image.height; ++y) {
      if (image.Luma(x, y) < kInk) return true;
    }
    return false;
  };
  for (int x = 0; x < image.width;) {
    if (!inked(x)) {
      ++x;
      continue;
    }
    int start = x;
    while (x < image.width && inked(x)) ++x;
    int top = image.height, bottom = -1;
    for (int y = 0; y < image.height; ++y) {
      for (int i = start; i < x; ++i) {
        if (image.Luma(i, y) < kInk) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
      }
    }
    std::vector<bool> ink;
    for (int y = top; y <= bottom; ++y) {
      for (int i = start; i < x; ++i) ink.push_back(image.Luma(i, y) < kInk);
    }
    // The width too: pieces of equal ink but different shape must not compare equal.
    ink.push_back(false);
    ink.insert(ink.end(), static_cast<size_t>(x - start), true);
    pieces.push_back(ink);
  }
  return pieces;
}

std::string OutputFolder() {
  char path[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder = path;
  return folder.substr(0, folder.find_last_of('\\') + 1);
}

class ScreenshotTest : public EndToEndTest {};

TEST_F(ScreenshotTest, TheDialogIsSavedAsAPictureAndItsJapaneseTextHasRealGlyphs) {
  // A printer name of distinct Japanese characters, shown in static 1001.
  ServePrinter(kMixedPrinter, kMixedProfile, kMixedFaults, UniqueName("試験用プリンタ"));
  ASSERT_TRUE(StartProgram());
  HWND dialog = WaitForDialog();
  ASSERT_NE(nullptr, dialog);

  // Other programs may have windows on the same screen: put ours above them, away from the
  // corner where new windows appear, and let it paint.
  RECT rect = {};
  ::GetWindowRect(dialog, &rect);
  int x = ::GetSystemMetrics(SM_CXSCREEN) - (rect.right - rect.left) - 16;
  int y = ::GetSystemMetrics(SM_CYSCREEN) - (rect.bottom - rect.top) - 16;
  ::SetWindowPos(dialog, HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  ASSERT_TRUE(WaitUntilHandled(dialog, kHandledTimeoutMs));
  ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);

  ::GetWindowRect(dialog, &rect);
  ScreenImage shot = ScreenImage::Capture(rect);
  ASSERT_FALSE(shot.IsEmpty());
  std::string file = OutputFolder() + "select_dialog.png";
  ASSERT_TRUE(shot.WritePng(file));
  std::cout << "screenshot: " << file << std::endl;
  RecordProperty("screenshot", file);

  RECT text = {};
  ::GetWindowRect(::GetDlgItem(dialog, kPrinterStatic), &text);
  ::OffsetRect(&text, -rect.left, -rect.top);
  std::vector<std::vector<bool>> pieces = InkPieces(shot.Crop(text));
  // The first pieces come from 試験用プリンタ: seven different characters.
  ASSERT_GE(pieces.size(), 5u) << "the printer name shows too little ink";
  std::set<std::vector<bool>> distinct(pieces.begin(), pieces.begin() + 5);
  EXPECT_GE(distinct.size(), 4u) << "different characters are drawn alike: the Japanese font is missing";

  PostKey(::GetDlgItem(dialog, kListId), VK_ESCAPE);
  EXPECT_TRUE(program_.WaitForExit(kWindowTimeoutMs));
}

}  // namespace
