// One registry key with typed reads that fall back to the caller's default.
#pragma once
#include <windows.h>

#include <string>

#include "platform/RegKey.h"

class Registry {
 public:
  // access 0 means KEY_ALL_ACCESS when creating and KEY_READ when only opening. Failures are
  // silent: the object is then not open, reads give their defaults and writes fail.
  Registry(HKEY root, const char* subKey, bool create, REGSAM access = 0);

  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;

  bool IsOpen() const { return m_bOpen; }

  // The value's text (UTF-8) up to the first NUL, whatever its type (data that is not text is
  // taken as text in the system code page); the default when the key is not open or the value
  // is missing, unreadable or longer than 255 characters and its NUL (256 bytes for data that is
  // not text). Names are UTF-8.
  std::string GetString(const char* name, const std::string& def) const;
  // As GetString; a REG_EXPAND_SZ value comes with its %VARIABLES% expanded, the form that
  // group policy writes paths in.
  std::string GetExpandedString(const char* name, const std::string& def) const;
  // The value's four bytes as a little-endian number; the default when the key is not open or
  // the value is missing, unreadable or not exactly four bytes long.
  DWORD GetInt(const char* name, DWORD def) const;
  // Writes a REG_DWORD; false when the key is not open or the write failed.
  bool SetInt(const char* name, DWORD value);

 private:
  // The text of GetString; type is the value's type, REG_NONE when it was not read.
  std::string ReadString(const char* name, const std::string& def, DWORD& type) const;

  platform::RegKey m_key;
  bool m_bOpen = false;
  REGSAM m_access = 0;
};
