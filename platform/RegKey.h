// Owner of one open registry key: closed once, by the destructor.
#pragma once
#include <windows.h>
#include "platform/Owner.h"

namespace platform {

struct RegKeyTraits : NullHandleTraits<HKEY> {
  static void Close(HKEY key) { ::RegCloseKey(key); }
};

class RegKey : public Owner<RegKeyTraits> {
 public:
  // Each returns the registry's error code; ERROR_SUCCESS leaves the key open.
  LONG Open(HKEY root, const char* subKey, REGSAM access);
  // Opens the key, creating it and any missing parent keys first.
  LONG Create(HKEY root, const char* subKey, REGSAM access);

  // Reads a value's data into data (size bytes); size becomes the length of the data, and
  // type (when given) the value's type.
  LONG QueryValue(const char* name, void* data, DWORD& size, DWORD* type = nullptr) const;
  LONG SetValue(const char* name, DWORD type, const void* data, DWORD size);

  void Close() { reset(); }
};

}  // namespace platform
