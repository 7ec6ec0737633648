// A model's profile: its section of the profile file named in the profile store, read on demand.
#pragma once
#include <windows.h>

#include <string>

#include "platform/TextFile.h"

class Profile {
 public:
  // The registry key that maps model names to profile files.
  static constexpr const char* kStoreKey = "SOFTWARE\\MORAV\\ZQPrinter\\Profile";

  // Texts in and out are UTF-8; the file is read as code page 932 (Shift-JIS), as profile files
  // are written whatever the system's code page.
  // Finds the model's section; the file then stays open, shared for reading only, until the
  // object ends. Failures are silent: the profile is then not open.
  explicit Profile(const char* model);

  Profile(const Profile&) = delete;
  Profile& operator=(const Profile&) = delete;

  bool IsOpen() const { return m_bOpen; }

  // The path of the model's profile file as the profile store names it; empty when it names
  // none.
  static std::string FilePath(const char* model);

  // Each lookup reads the section again from its first line; the first entry with the key (in
  // any case) wins. The default answers when the profile is not open, the key is absent or
  // empty, or no number can be read. A read error closes the profile for good.
  long GetNumber(const char* key, long def);
  std::string GetString(const char* key, const std::string& def);

 private:
  // The key's value; false when it is absent or the profile is (or just became) not open.
  bool FindValue(const char* key, std::string& value);

  bool m_bOpen = false;
  platform::TextFile m_file;
  LONGLONG m_lSectionStart = 0;
};
