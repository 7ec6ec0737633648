// Texts of the program's own string table, in the ANSI code page.
#include "platform/ResourceString.h"

namespace platform {

std::string LoadResString(UINT id) {
  // With a zero buffer size LoadStringW hands out the read-only resource text itself, so no
  // buffer limits the length.
  const wchar_t* wide = nullptr;
  int length = ::LoadStringW(::GetModuleHandleA(nullptr), id, reinterpret_cast<LPWSTR>(&wide), 0);
  if (length <= 0 || !wide) return {};
  int bytes = ::WideCharToMultiByte(CP_ACP, 0, wide, length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return {};
  std::string text(static_cast<size_t>(bytes), '\0');
  ::WideCharToMultiByte(CP_ACP, 0, wide, length, &text[0], bytes, nullptr, nullptr);
  return text;
}

}  // namespace platform
