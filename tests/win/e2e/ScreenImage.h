// Pixels taken from the screen, and their PNG file.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct ScreenImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // rows top-down, three bytes a pixel

  // Copies what the screen shows in rect (screen coordinates).
  static ScreenImage Capture(const RECT& rect);

  bool IsEmpty() const { return width <= 0 || height <= 0; }
  // Brightness 0..255 of a pixel.
  int Luma(int x, int y) const;
  // The part of the image inside rect (image coordinates), clipped to the image.
  ScreenImage Crop(RECT rect) const;
  // Writes the image as a PNG file (8-bit RGB, stored without compression).
  bool WritePng(const std::string& path) const;
};
