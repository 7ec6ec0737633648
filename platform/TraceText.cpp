// TraceText: the line format of the support trace, free of Win32.
#include "platform/TraceText.h"

#include <cstdio>

#include "platform/Mbcs.h"

namespace trace {

namespace {

bool IsTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

}  // namespace

std::string FormatLine(const Stamp& stamp, std::string_view text) {
  char head[80];
  std::snprintf(head, sizeof head, "%04d-%02d-%02d %02d:%02d:%02d.%03d [%lu:%lu] ", stamp.year, stamp.month, stamp.day,
                stamp.hour, stamp.minute, stamp.second, stamp.millisecond, stamp.process, stamp.thread);
  std::string line = head;
  line.reserve(line.size() + text.size() + 2);
  for (char c : text) line += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
  line += "\r\n";
  return line;
}

std::string DescribeBytes(const unsigned char* data, size_t length) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = std::to_string(length) + (length == 1 ? " byte:" : " bytes:");
  for (size_t i = 0; i < length; ++i) {
    out += ' ';
    out += kHex[data[i] >> 4];
    out += kHex[data[i] & 0xF];
  }
  out += " | ";
  for (size_t i = 0; i < length; ++i) {
    const unsigned char c = data[i];
    if (mbcs::IsLeadByte(c) && i + 1 < length && IsTrailByte(data[i + 1])) {
      out += static_cast<char>(c);
      out += static_cast<char>(data[++i]);
    } else {
      out += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '.';
    }
  }
  return out;
}

}  // namespace trace
