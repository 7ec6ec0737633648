// Small text helpers shared by the pure logic and the Win32 code: white space and trimming.
#pragma once
#include <string>
#include <string_view>

namespace text {

// White space as the C library's "C" locale classifies it: blank, tab, LF, VT, FF and CR.
// Spelled out so that neither the locale nor the sign of char can change the answer; no
// Shift-JIS trail byte is one of these.
inline bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline std::string_view TrimLeft(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && IsSpace(s[i])) ++i;
  return s.substr(i);
}

inline std::string_view TrimRight(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && IsSpace(s[n - 1])) --n;
  return s.substr(0, n);
}

inline std::string_view Trim(std::string_view s) { return TrimRight(TrimLeft(s)); }

}  // namespace text
