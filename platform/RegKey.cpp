// Owner of one open registry key.
#include "platform/RegKey.h"

#include "platform/Unicode.h"

namespace platform {

RegKey& RegKey::operator=(RegKey&& other) noexcept {
  if (this != &other) {
    Close();
    key_ = other.key_;
    other.key_ = nullptr;
  }
  return *this;
}

LONG RegKey::Open(HKEY root, const char* subKey, REGSAM access) {
  Close();
  HKEY key = nullptr;
  LONG result = ::RegOpenKeyExW(root, Wide(subKey ? subKey : "").c_str(), 0, access, &key);
  if (result == ERROR_SUCCESS) key_ = key;
  return result;
}

LONG RegKey::Create(HKEY root, const char* subKey, REGSAM access) {
  Close();
  HKEY key = nullptr;
  LONG result = ::RegCreateKeyExW(root, Wide(subKey ? subKey : "").c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                                  nullptr, &key, nullptr);
  if (result == ERROR_SUCCESS) key_ = key;
  return result;
}

LONG RegKey::QueryValue(const char* name, void* data, DWORD& size) const {
  if (!key_) return ERROR_INVALID_HANDLE;
  return ::RegQueryValueExA(key_, name, nullptr, nullptr, static_cast<BYTE*>(data), &size);
}

LONG RegKey::QueryValueWide(const char* name, DWORD* type, void* data, DWORD& size) const {
  if (!key_) return ERROR_INVALID_HANDLE;
  const std::wstring wideName = Wide(name ? name : "");
  return ::RegQueryValueExW(key_, name ? wideName.c_str() : nullptr, nullptr, type, static_cast<BYTE*>(data), &size);
}

LONG RegKey::SetValue(const char* name, DWORD type, const void* data, DWORD size) {
  if (!key_) return ERROR_INVALID_HANDLE;
  return ::RegSetValueExA(key_, name, 0, type, static_cast<const BYTE*>(data), size);
}

void RegKey::Close() {
  if (key_) ::RegCloseKey(key_);
  key_ = nullptr;
}

}  // namespace platform
