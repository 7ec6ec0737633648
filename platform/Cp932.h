// Code page 932 (Shift-JIS as Windows has it) to Unicode, free of Win32: the printer's preset
// records and the profile files are in this code page whatever the system's code page is.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace cp932 {

// What bytes without a character become: U+30FB (KATAKANA MIDDLE DOT), the default character
// Windows itself gives in code page 932, so that a name reads as it always has on a Japanese
// system.
constexpr char32_t kReplacement = 0x30FB;

// True for a byte that starts a double-byte character (0x81-0x9F, 0xE0-0xFC).
bool IsLeadByte(unsigned char c);
// True for a byte that can end a double-byte character (0x40-0x7E, 0x80-0xFC).
bool IsTrailByte(unsigned char c);

// One character read at the start of bytes (which must not be empty).
struct Character {
  char32_t code;  // kReplacement when the bytes stand for no character
  size_t length;  // bytes read: 2 for a lead byte and the byte after it, else 1
  bool assigned;  // false when code is the replacement for bytes without a character
};
Character Decode(std::string_view bytes);

// The whole text in UTF-8, as Windows' MultiByteToWideChar(932) reads it. A lead byte at the end
// (a name cut by its field) becomes the replacement; so does a lead byte together with the byte
// after it when the code page assigns the pair nothing, also when that byte cannot be a trail
// byte at all.
std::string ToUtf8(std::string_view bytes);

}  // namespace cp932
