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

  // Each returns the registry's error code; ERROR_SUCCESS leaves the key open. Key paths are
  // UTF-8.
  LONG Open(HKEY root, const char* subKey, REGSAM access);
  // Opens the key, creating it and any missing parent keys first.
  LONG Create(HKEY root, const char* subKey, REGSAM access);

  HKEY get() const { return key_; }
  explicit operator bool() const { return key_ != nullptr; }

  // Reads a value's data into data (size bytes); size becomes the length of the data. The data
  // is as stored for numbers; a text value comes in the system code page.
  LONG QueryValue(const char* name, void* data, DWORD& size) const;
  LONG SetValue(const char* name, DWORD type, const void* data, DWORD size);
  // Reads a value named in UTF-8 as it is stored: a text value as UTF-16. type may be null.
  LONG QueryValueWide(const char* name, DWORD* type, void* data, DWORD& size) const;

  void Close();

 private:
  HKEY key_ = nullptr;
};

}  // namespace platform
