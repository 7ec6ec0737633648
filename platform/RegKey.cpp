// Owner of one open registry key.
#include "platform/RegKey.h"

#include "platform/Unicode.h"

namespace platform {

// Whatever key was held is closed first and the new one is taken over only on success, so after a
// failed call the object holds no key.
LONG RegKey::Open(HKEY root, const char* subKey, REGSAM access) {
  Close();
  HKEY key = nullptr;
  LONG result = ::RegOpenKeyExW(root, Wide(subKey ? subKey : "").c_str(), 0, access, &key);
  if (result == ERROR_SUCCESS) reset(key);
  return result;
}

LONG RegKey::Create(HKEY root, const char* subKey, REGSAM access) {
  Close();
  HKEY key = nullptr;
  LONG result = ::RegCreateKeyExW(root, Wide(subKey ? subKey : "").c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                                  nullptr, &key, nullptr);
  if (result == ERROR_SUCCESS) reset(key);
  return result;
}

// The ANSI call takes the name in the system code page, not in UTF-8 as the key paths are. A
// buffer that is too small gives ERROR_MORE_DATA.
LONG RegKey::QueryValue(const char* name, void* data, DWORD& size, DWORD* type) const {
  if (!*this) return ERROR_INVALID_HANDLE;
  return ::RegQueryValueExA(get(), name, nullptr, type, static_cast<BYTE*>(data), &size);
}

LONG RegKey::QueryValueWide(const char* name, DWORD* type, void* data, DWORD& size) const {
  if (!*this) return ERROR_INVALID_HANDLE;
  const std::wstring wideName = Wide(name ? name : "");
  // A null name must stay null, which asks for the key's default value. size counts bytes, so 10
  // UTF-16 units are 20.
  return ::RegQueryValueExW(get(), name ? wideName.c_str() : nullptr, nullptr, type, static_cast<BYTE*>(data), &size);
}

LONG RegKey::SetValue(const char* name, DWORD type, const void* data, DWORD size) {
  if (!*this) return ERROR_INVALID_HANDLE;
  return ::RegSetValueExA(get(), name, 0, type, static_cast<const BYTE*>(data), size);
}

}  // namespace platform
