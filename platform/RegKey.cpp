// Owner of one open registry key.
#include "platform/RegKey.h"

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
  LONG result = ::RegOpenKeyExA(root, subKey, 0, access, &key);
  if (result == ERROR_SUCCESS) key_ = key;
  return result;
}

LONG RegKey::Create(HKEY root, const char* subKey, REGSAM access) {
  Close();
  HKEY key = nullptr;
  LONG result = ::RegCreateKeyExA(root, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key, nullptr);
  if (result == ERROR_SUCCESS) key_ = key;
  return result;
}

LONG RegKey::QueryValue(const char* name, void* data, DWORD& size, DWORD* type) const {
  if (!key_) return ERROR_INVALID_HANDLE;
  return ::RegQueryValueExA(key_, name, nullptr, type, static_cast<BYTE*>(data), &size);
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
