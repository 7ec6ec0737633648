// The program's text (UTF-8) at the Win32 boundary.
#include "platform/Unicode.h"

namespace platform {

std::wstring Wide(std::string_view utf8) {
  if (utf8.empty()) return std::wstring();
  const int size = static_cast<int>(utf8.size());
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, &wide[0], length);
  return wide;
}

std::string Utf8(std::wstring_view wide) {
  if (wide.empty()) return std::string();
  const int size = static_cast<int>(wide.size());
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::string();
  std::string text(static_cast<size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, &text[0], length, nullptr, nullptr);
  return text;
}

std::string FromCodePage(std::string_view bytes, UINT codePage) {
  if (bytes.empty()) return std::string();
  const int size = static_cast<int>(bytes.size());
  const int length = ::MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
  if (length <= 0) return std::string();
  std::wstring wide(static_cast<size_t>(length), L'\0');
  ::MultiByteToWideChar(codePage, 0, bytes.data(), size, &wide[0], length);
  return Utf8(wide);
}

std::optional<std::string> ToCodePage(std::string_view utf8, UINT codePage) {
  const std::wstring wide = Wide(utf8);
  if (wide.empty()) return std::string();
  if (codePage == CP_ACP) codePage = ::GetACP();
  const int size = static_cast<int>(wide.size());
  // UTF-8 has a form for every character; the system refuses the flags below for it.
  const bool utf8Target = codePage == CP_UTF8;
  const DWORD flags = utf8Target ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  BOOL* usedDefaultOut = utf8Target ? nullptr : &usedDefault;
  const int length = ::WideCharToMultiByte(codePage, flags, wide.data(), size, nullptr, 0, nullptr, usedDefaultOut);
  if (length <= 0 || usedDefault) return std::nullopt;
  std::string bytes(static_cast<size_t>(length), '\0');
  ::WideCharToMultiByte(codePage, flags, wide.data(), size, &bytes[0], length, nullptr, usedDefaultOut);
  if (usedDefault) return std::nullopt;
  // A code page may still map a character to one that reads back differently: only an exact
  // round trip is the same name.
  if (!utf8Target && FromCodePage(bytes, codePage) != Utf8(wide)) return std::nullopt;
  return bytes;
}

std::optional<std::string> ToSystemCodePage(std::string_view utf8) { return ToCodePage(utf8, CP_ACP); }

}  // namespace platform
