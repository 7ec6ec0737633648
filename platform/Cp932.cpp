// Code page 932 to Unicode, from the generated table.
#include "platform/Cp932.h"

#include "platform/Cp932Table.h"
#include "platform/Utf8.h"

namespace cp932 {

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

bool IsTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

namespace {

int LeadIndex(unsigned char c) { return c <= 0x9F ? c - 0x81 : c - 0xE0 + (0xA0 - 0x81); }

int TrailIndex(unsigned char c) { return c < 0x7F ? c - 0x40 : c - 0x41; }

}  // namespace

Character Decode(std::string_view bytes) {
  const unsigned char first = static_cast<unsigned char>(bytes[0]);
  if (!IsLeadByte(first)) {
    const char32_t code = kSingleByte[first];
    // Only 0x00 maps to U+0000; every other byte without a code is one the code page leaves out.
    if (code == 0 && first != 0) return {kReplacement, 1, false};
    return {code, 1, true};
  }
  // As Windows reads it: a lead byte takes the next byte with it whatever that byte is, unless
  // the text ends there (or with NUL).
  const unsigned char second = bytes.size() < 2 ? 0 : static_cast<unsigned char>(bytes[1]);
  if (second == 0) return {kReplacement, 1, false};
  const char32_t code = IsTrailByte(second) ? kDoubleByte[LeadIndex(first)][TrailIndex(second)] : 0;
  if (code == 0) return {kReplacement, 2, false};
  return {code, 2, true};
}

std::string ToUtf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() * 3 / 2);
  while (!bytes.empty()) {
    const Character c = Decode(bytes);
    utf8::Append(text, c.code);
    bytes.remove_prefix(c.length);
  }
  return text;
}

}  // namespace cp932
