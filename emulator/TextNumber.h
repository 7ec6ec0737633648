// TextNumber: reading the unsigned numbers of the emulator's files and options.
#pragma once
#include <cstdint>
#include <string>

class TextNumber {
 public:
  // Decimal digits, or 0x and hexadecimal digits; true when the whole text is such a number no
  // greater than max.
  static bool Parse(const std::string& text, std::uint32_t max, std::uint32_t& value);
};
