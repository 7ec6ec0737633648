// Digits: unsigned numbers as text, padded with zeros to a width.
#include "platform/Digits.h"

namespace digits {

namespace {

void Append(std::string& out, unsigned long value, int width, unsigned base) {
  static const char kDigits[] = "0123456789ABCDEF";
  char text[24];  // 64 bits take 20 decimal digits
  int length = 0;
  do {
    text[length++] = kDigits[value % base];
    value /= base;
  } while (value != 0);
  if (width > length) out.append(static_cast<size_t>(width - length), '0');
  while (length > 0) out += text[--length];
}

}  // namespace

void AppendDecimal(std::string& out, unsigned long value, int width) { Append(out, value, width, 10); }

void AppendHex(std::string& out, unsigned long value, int width) { Append(out, value, width, 16); }

}  // namespace digits
