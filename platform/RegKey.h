// Owner of one open registry key: closed once, by the destructor.
#pragma once
#include <windows.h>

namespace platform {

class RegKey {
 public:
  RegKey() = default;
  ~RegKey() { Close(); }

  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;
  RegKey(RegKey&& other) noexcept : key_(other.key_) { other.key_ = nullptr; }
  RegKey& operator=(RegKey&& other) noexcept;

  // Each returns the registry's error code; ERROR_SUCCESS leaves the key open.
  LONG Open(HKEY root, const char* subKey, REGSAM access);
  // Opens the key, creating it and any missing parent keys first.
  LONG Create(HKEY root, const char* subKey, REGSAM access);

  HKEY get() const { return key_; }
  explicit operator bool() const { return key_ != nullptr; }

  // Reads a value's data into data (size bytes); size becomes the length of the data, and
  // type (when given) the value's type.
  LONG QueryValue(const char* name, void* data, DWORD& size, DWORD* type = nullptr) const;
  LONG SetValue(const char* name, DWORD type, const void* data, DWORD size);

  void Close();

 private:
  HKEY key_ = nullptr;
};

}  // namespace platform
