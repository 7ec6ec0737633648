// TextNumber: decimal and 0x-hexadecimal numbers with a range check.
#include "emulator/TextNumber.h"

// Builds the number digit by digit from the left and stops at the first foreign character or at
// the first value above max; value is written only on success.
bool TextNumber::Parse(const std::string& text, std::uint32_t max, std::uint32_t& value) {
  bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  std::size_t i = hex ? 2 : 0;
  if (i >= text.size()) return false;
  std::uint64_t n = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return false;
    n = n * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
    // Checked after each digit, n never exceeds 32 bits before the next multiplication, so a long
    // text cannot overflow the 64.
    if (n > max) return false;
  }
  value = static_cast<std::uint32_t>(n);
  return true;
}
