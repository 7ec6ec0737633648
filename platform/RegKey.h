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
  // Each returns the registry's error code; ERROR_SUCCESS leaves the key open. Key paths are
  // UTF-8.
  LONG Open(HKEY root, const char* subKey, REGSAM access);
  // Opens the key, creating it and any missing parent keys first.
  LONG Create(HKEY root, const char* subKey, REGSAM access);

  // Reads a value's data into data (size bytes); size becomes the length of the data, and
  // type (when given) the value's type. The data is as stored for numbers; a text value comes
  // in the system code page.
  LONG QueryValue(const char* name, void* data, DWORD& size, DWORD* type = nullptr) const;
  LONG SetValue(const char* name, DWORD type, const void* data, DWORD size);
  // Reads a value named in UTF-8 as it is stored: a text value as UTF-16. type may be null.
  LONG QueryValueWide(const char* name, DWORD* type, void* data, DWORD& size) const;

  void Close() { reset(); }
};

}  // namespace platform
