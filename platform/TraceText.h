// TraceText: the line format of the support trace, free of Win32.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace trace {

// A moment as the trace writes it.
struct Stamp {
  int year, month, day, hour, minute, second, millisecond;
  unsigned long process, thread;
};

// One whole trace line: "2026-12-16 19:33:36.123 [1234:5678] text" and CR LF. Line breaks
// and other control characters inside text become blanks, so that a line is never two.
std::string FormatLine(const Stamp& stamp, std::string_view text);

// Bytes as hex pairs and as readable text (UTF-8): "3 bytes: 43 4D 02 | CM." Printable ASCII,
// half-width katakana and whole double-byte characters of code page 932 (Shift-JIS, as the
// printer sends text) stand as characters, anything else as a dot per byte.
std::string DescribeBytes(const unsigned char* data, size_t length);

}  // namespace trace
