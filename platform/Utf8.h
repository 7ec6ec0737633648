// UTF-8 text inside the program, free of Win32: building it and comparing it without regard to
// case.
#pragma once
#include <string>
#include <string_view>

namespace utf8 {

// Appends one code point in UTF-8.
void Append(std::string& text, char32_t code);

// Decodes the character at text[i] (i < text.size()) into code and advances i past it. False for
// a byte that does not begin a well-formed character (RFC 3629: overlong forms, surrogates and
// values past U+10FFFF are none): i then advances by that one byte.
bool Next(std::string_view text, size_t& i, char32_t& code);
// True when every byte of text belongs to a well-formed character, as Next reads them.
bool IsValid(std::string_view text);

// Compare without regard to case as the program always has: the single-byte letters A-Z and
// a-z fold, every other character compares as it stands. UTF-8 never uses an ASCII byte inside
// a longer character, so folding ASCII bytes folds exactly those letters.
bool EqualNoCase(std::string_view a, std::string_view b);
// True when text begins with prefix, compared as EqualNoCase does.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// Length in bytes of the longest prefix of text of at most maxBytes bytes that does not cut a
// character in two.
size_t WholeCharPrefix(std::string_view text, size_t maxBytes);

}  // namespace utf8
