// The program's text (UTF-8) at the Win32 boundary: UTF-16 for the W functions, and the system
// code page for those who take it (the maker's channel library, the table of running copies).
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// UTF-8 to UTF-16 and back. Bytes that are not UTF-8, and unpaired surrogates, become U+FFFD.
std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

// Text in a code page (CP_ACP, 932, ...) to UTF-8, as the system converts it.
std::string FromCodePage(std::string_view bytes, UINT codePage);
// UTF-8 to the bytes of a code page, character for character: none when a character has no
// exact form there (no best fit, no default character), so that a name never turns into
// another one. The code page 65001 (UTF-8) takes every character.
std::optional<std::string> ToCodePage(std::string_view utf8, UINT codePage);
// A name as the maker's channel library and the table of running copies take it: in the system
// code page, character for character; none when it has no exact form there, so that the name is
// never handed over or stored as another one.
std::optional<std::string> ToSystemCodePage(std::string_view utf8);

// The system's ANSI code page (932 on Japanese Windows, 1252 on Western ones, 65001 with the
// "Unicode UTF-8 for worldwide language support" option).
inline UINT SystemCodePage() { return ::GetACP(); }

}  // namespace platform
