// TraceText: the line format of the support trace, free of Win32.
#include "platform/TraceText.h"

#include "platform/Cp932.h"
#include "platform/Digits.h"
#include "platform/Utf8.h"

namespace trace {

namespace {

// Characters worth reading in a printer's bytes: printable ASCII, half-width katakana (common in
// form names) and the double-byte characters of code page 932.
bool IsReadable(const cp932::Character& c) {
  if (!c.assigned) return false;
  // The user-defined area maps to private-use characters, which nobody can read.
  if (c.length == 2) return c.code < 0xE000 || c.code > 0xF8FF;
  return (c.code >= 0x20 && c.code < 0x7F) || (c.code >= 0xFF61 && c.code <= 0xFF9F);
}

}  // namespace

std::string FormatLine(const Stamp& stamp, std::string_view text) {
  // "%04d-%02d-%02d %02d:%02d:%02d.%03d [%lu:%lu] "
  const struct {
    int value;
    int width;
    char after;
  } fields[] = {{stamp.year, 4, '-'},   {stamp.month, 2, '-'},  {stamp.day, 2, ' '},        {stamp.hour, 2, ':'},
                {stamp.minute, 2, ':'}, {stamp.second, 2, '.'}, {stamp.millisecond, 3, ' '}};
  std::string line;
  line.reserve(40 + text.size() + 2);
  for (const auto& field : fields) {
    digits::AppendDecimal(line, static_cast<unsigned long>(field.value), field.width);
    line += field.after;
  }
  line += '[';
  digits::AppendDecimal(line, stamp.process);
  line += ':';
  digits::AppendDecimal(line, stamp.thread);
  line += "] ";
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
  std::string_view rest(reinterpret_cast<const char*>(data), data ? length : 0);
  while (!rest.empty()) {
    cp932::Character c = cp932::Decode(rest);
    // A stray lead byte is one dot: the byte after it, when it cannot end a character, is read
    // on its own (it is often a line end or a letter).
    if (!c.assigned && c.length == 2 && !cp932::IsTrailByte(static_cast<unsigned char>(rest[1]))) c.length = 1;
    if (IsReadable(c)) {
      utf8::Append(out, c.code);
    } else {
      out.append(c.length, '.');
    }
    rest.remove_prefix(c.length);
  }
  return out;
}

}  // namespace trace
