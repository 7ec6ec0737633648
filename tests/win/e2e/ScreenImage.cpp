// Pixels taken from the screen, and their PNG file.
#include "ScreenImage.h"

#include <algorithm>
#include <fstream>

namespace {

// Copies a rectangle of the screen into a plain RGB array and can measure, crop or save it.
// Capture fills the image through a memory bitmap, and Crop makes a smaller one of the same form.
// WritePng builds the whole file in memory: pixel rows go through StoredZlib, and PutChunk frames
// each part with its length and checksum. An image without pixels stands for failure or an empty
// area, and WritePng refuses it.
std::uint32_t Crc32(const std::uint8_t* data, size_t length, std::uint32_t crc = 0) {
  crc = ~crc;
  for (size_t i = 0; i < length; ++i) {
    crc ^= data[i];
    // The subtraction gives all ones when the lowest bit is set and zero otherwise, so the
    // polynomial is applied only when a 1 is shifted out.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The length counts the data alone, but the checksum covers the type as well, so both are joined
// first. IEND has length 0 and still a checksum over its four letters.
void PutChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
  PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
  std::vector<std::uint8_t> typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  out.insert(out.end(), typed.begin(), typed.end());
  PutBigEndian(out, Crc32(typed.data(), typed.size()));
}

// A zlib stream of stored (uncompressed) deflate blocks.
std::vector<std::uint8_t> StoredZlib(const std::vector<std::uint8_t>& raw) {
  std::vector<std::uint8_t> out = {0x78, 0x01};
  size_t offset = 0;
  do {
    // A stored block's length has 16 bits, so 70000 bytes become blocks of 65535 and 4465. The
    // loop tests at its end, so empty input still yields the final block a stream needs.
    size_t length = std::min<size_t>(raw.size() - offset, 65535);
    bool last = offset + length == raw.size();
    out.push_back(last ? 1 : 0);
    // The length goes low byte first, followed by its complement: 4465 is 0x1171 and gives 71 11
    // 8E EE.
    out.push_back(static_cast<std::uint8_t>(length));
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    out.push_back(static_cast<std::uint8_t>(~length));
    out.push_back(static_cast<std::uint8_t>(~length >> 8));
    out.insert(out.end(), raw.begin() + static_cast<long>(offset), raw.begin() + static_cast<long>(offset + length));
    offset += length;
  } while (offset < raw.size());
  // Adler-32 over the uncompressed bytes, with b in the upper half. A single byte 5 makes both
  // sums 6, so 0x00060006. Unlike the block lengths it is stored high byte first.
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  PutBigEndian(out, (b << 16) | a);
  return out;
}

}  // namespace

ScreenImage ScreenImage::Capture(const RECT& rect) {
  ScreenImage image;
  int width = rect.right - rect.left;
  int height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) return image;

  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap && bits) {
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    // The size is set only after the copy succeeds, so a failure leaves the image empty. GdiFlush
    // completes batched drawing before the bitmap's memory is read directly.
    if (::BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY | CAPTUREBLT)) {
      ::GdiFlush();
      image.width = width;
      image.height = height;
      image.rgb.resize(static_cast<size_t>(width) * height * 3);
      const auto* bgra = static_cast<const std::uint8_t*>(bits);
      // The bitmap stores blue, green, red and an unused byte. Rows of 32-bit pixels have no
      // padding, so one index can run through all of them.
      for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
        image.rgb[i * 3] = bgra[i * 4 + 2];
        image.rgb[i * 3 + 1] = bgra[i * 4 + 1];
        image.rgb[i * 3 + 2] = bgra[i * 4];
      }
    }
    ::SelectObject(memory, old);
  }
  // The old object was selected back above because a bitmap still selected into a device context
  // cannot be deleted.
  if (bitmap) ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  return image;
}

// The weights add up to 1000, so white stays 255; pure red gives 76245 / 1000 = 76. The point must
// lie inside the image.
int ScreenImage::Luma(int x, int y) const {
  const std::uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
  return (p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000;
}

// With an image of 100 by 50, the rectangle (-10, 40, 30, 80) is clipped to (0, 40, 30, 50) and
// gives 30 by 10 pixels. Without overlap the result is empty.
ScreenImage ScreenImage::Crop(RECT rect) const {
  rect.left = std::max<LONG>(rect.left, 0);
  rect.top = std::max<LONG>(rect.top, 0);
  rect.right = std::min<LONG>(rect.right, width);
  rect.bottom = std::min<LONG>(rect.bottom, height);
  ScreenImage part;
  if (rect.right <= rect.left || rect.bottom <= rect.top) return part;
  part.width = rect.right - rect.left;
  part.height = rect.bottom - rect.top;
  for (int y = rect.top; y < rect.bottom; ++y) {
    auto row = rgb.begin() + (static_cast<long>(y) * width + rect.left) * 3;
    part.rgb.insert(part.rgb.end(), row, row + part.width * 3);
  }
  return part;
}

bool ScreenImage::WritePng(const std::string& path) const {
  if (IsEmpty()) return false;
  std::vector<std::uint8_t> raw;
  // Each row takes one filter byte and three bytes a pixel: 10 by 2 pixels need 62 bytes.
  raw.reserve(static_cast<size_t>(height) * (width * 3 + 1));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    auto row = rgb.begin() + static_cast<long>(y) * width * 3;
    raw.insert(raw.end(), row, row + width * 3);
  }
  std::vector<std::uint8_t> header;
  PutBigEndian(header, static_cast<std::uint32_t>(width));
  PutBigEndian(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, no interlace

  std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PutChunk(file, "IHDR", header);
  PutChunk(file, "IDAT", StoredZlib(raw));
  PutChunk(file, "IEND", {});
  // Binary mode keeps the newline bytes in the data from being expanded to CR LF, which would
  // break lengths and checksums.
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  return static_cast<bool>(out);
}
