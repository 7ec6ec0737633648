// Texts of the program's own string table, in UTF-8.
#include "platform/ResourceString.h"

#include "platform/Unicode.h"

namespace platform {

std::string LoadResString(UINT id) {
  // With a zero buffer size LoadStringW hands out the read-only resource text itself, so no
  // buffer limits the length.
  const wchar_t* wide = nullptr;
  int length = ::LoadStringW(::GetModuleHandleW(nullptr), id, reinterpret_cast<LPWSTR>(&wide), 0);
  if (length <= 0 || !wide) return {};
  return Utf8(std::wstring_view(wide, static_cast<size_t>(length)));
}

}  // namespace platform
