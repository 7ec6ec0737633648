// TraceSetting: the user settings' "TraceFile" value set for one test and put back afterwards.
#pragma once
#include <windows.h>

#include <string>

#include "platform/RegKey.h"

// Points the user's TraceFile setting at a path for as long as the object lives. The constructor
// keeps the earlier value's bytes and type before it overwrites them; the destructor writes them
// back, or deletes the value when none was read.
class TraceSetting {
 public:
  explicit TraceSetting(const std::string& path, DWORD type = REG_SZ) {
    platform::RegKey key;
    if (key.Create(HKEY_CURRENT_USER, kSettingsKey, KEY_ALL_ACCESS) != ERROR_SUCCESS) return;
    char old[512];
    DWORD size = sizeof old;
    m_bHad = key.QueryValue("TraceFile", old, size, &m_oldType) == ERROR_SUCCESS;
    if (m_bHad) m_old.assign(old, size);
    // Registry string data counts its terminating null, hence the + 1: a path of 12 characters is
    // written as 13 bytes.
    key.SetValue("TraceFile", type, path.c_str(), static_cast<DWORD>(path.size() + 1));
  }
  ~TraceSetting() {
    platform::RegKey key;
    if (key.Open(HKEY_CURRENT_USER, kSettingsKey, KEY_ALL_ACCESS) != ERROR_SUCCESS) return;
    if (m_bHad) {
      key.SetValue("TraceFile", m_oldType, m_old.data(), static_cast<DWORD>(m_old.size()));
    } else {
      ::RegDeleteValueA(key.get(), "TraceFile");
    }
  }
  TraceSetting(const TraceSetting&) = delete;
  TraceSetting& operator=(const TraceSetting&) = delete;

 private:
  static constexpr const char* kSettingsKey = "Software\\MORAV\\ZQPrinter\\Trellum";

  bool m_bHad = false;
  DWORD m_oldType = REG_SZ;
  std::string m_old;
};
