// UTF-8 text inside the program, free of Win32.
#include "platform/Utf8.h"

namespace utf8 {

// Appends one to four bytes by the size of the code; for example U+FF71 becomes EF BD B1. The code
// is not checked here, so the caller must pass a real character: a surrogate would be encoded like
// any other three-byte value.
void Append(std::string& text, char32_t code) {
  if (code < 0x80) {
    text += static_cast<char>(code);
  } else if (code < 0x800) {
    text += static_cast<char>(0xC0 | (code >> 6));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    text += static_cast<char>(0xE0 | (code >> 12));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (code >> 18));
    text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  }
}

bool Next(std::string_view text, size_t& i, char32_t& code) {
  const unsigned char c = static_cast<unsigned char>(text[i]);
  size_t length = 0;
  char32_t value = 0;
  if (c < 0x80) {
    length = 1;
    value = c;
  } else if (c >= 0xC2 && c <= 0xDF) {
    // C0 and C1 are left out because they could only begin overlong forms of ASCII.
    length = 2;
    value = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    value = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    value = c & 0x07;
  }
  // Length is still 0 for a stray continuation byte and for C0, C1 and F5 to FF. A character cut
  // short by the end of text fails here too, before the loop could read past it.
  if (length == 0 || i + length > text.size()) {
    ++i;
    return false;
  }
  for (size_t k = 1; k < length; ++k) {
    const unsigned char t = static_cast<unsigned char>(text[i + k]);
    if ((t & 0xC0) != 0x80) {
      // Only the lead byte is skipped, so the byte that broke the sequence is read anew: in E3 41
      // 42 the next call returns the letter 41.
      ++i;
      return false;
    }
    value = (value << 6) | (t & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  static const char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
  // E0 80 80, for instance, yields 0, below the 0x800 that three bytes must reach, and ED A0 80
  // yields the surrogate D800.
  if (value < kMinimum[length] || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
    ++i;
    return false;
  }
  i += length;
  code = value;
  return true;
}

bool IsValid(std::string_view text) {
  char32_t code = 0;
  // Next advances i itself, by at least one byte, so the loop ends; empty text is valid.
  for (size_t i = 0; i < text.size();) {
    if (!Next(text, i, code)) return false;
  }
  return true;
}

namespace {

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

}  // namespace

bool EqualNoCase(std::string_view a, std::string_view b) {
  // Folding never changes the number of bytes, so different lengths cannot match.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

size_t WholeCharPrefix(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text.size();
  // Here n is below text.size(), so text[n], the first byte cut off, can be read. With E3 81 82
  // and a limit of 2, n backs off to 0.
  size_t n = maxBytes;
  // Back off the continuation bytes (10xxxxxx) of the character that the cut falls in.
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return n;
}

}  // namespace utf8
