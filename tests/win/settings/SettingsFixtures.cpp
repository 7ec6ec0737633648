// Test help: a scratch folder of fixture files and entries in the profile store.
#include "SettingsFixtures.h"

#include <cctype>

#include "platform/Handle.h"
#include "platform/RegKey.h"
#include "settings/Profile.h"

std::string UniqueName(const char* prefix) {
  // Wine hands a process id out again soon after its process has ended: the time of this test
  // program's first name tells it from an earlier program of the same id, whose printers, slots
  // and claims may still be there.
  static const std::string run =
      std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(::GetTickCount64() % 100000);
  static int counter = 0;
  return std::string(prefix) + "-" + run + "-" + std::to_string(++counter);
}

TempFolder::TempFolder() {
  char temp[MAX_PATH] = {};
  ::GetTempPathA(MAX_PATH, temp);
  path_ = std::string(temp) + UniqueName("trellum-settings");
  ::CreateDirectoryA(path_.c_str(), nullptr);
}

TempFolder::~TempFolder() {
  WIN32_FIND_DATAA found;
  HANDLE search = ::FindFirstFileA((path_ + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::string file = PathOf(found.cFileName);
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      ::SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
      ::DeleteFileA(file.c_str());
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
  }
  ::RemoveDirectoryA(path_.c_str());
}

std::string TempFolder::Write(const std::string& name, const std::string& bytes) {
  std::string file = PathOf(name);
  platform::Handle h(
      ::CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  if (h) ::WriteFile(h.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  return file;
}

bool FileExists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

StoreEntry::StoreEntry(const std::string& model, const std::string& path) : model_(model) {
  platform::RegKey key;
  key.Create(HKEY_LOCAL_MACHINE, Profile::kStoreKey, KEY_SET_VALUE);
  key.SetValue(model.c_str(), REG_SZ, path.c_str(), static_cast<DWORD>(path.size() + 1));
}

StoreEntry::~StoreEntry() {
  platform::RegKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, Profile::kStoreKey, KEY_SET_VALUE) == ERROR_SUCCESS) {
    ::RegDeleteValueA(key.get(), model_.c_str());
  }
}

std::string WithModel(std::string text, const std::string& model) {
  std::string upper = model;
  for (char& c : upper) c = static_cast<char>(::toupper(static_cast<unsigned char>(c)));
  for (size_t at; (at = text.find("{model}")) != std::string::npos;) text.replace(at, 7, model);
  for (size_t at; (at = text.find("{MODEL}")) != std::string::npos;) text.replace(at, 7, upper);
  return text;
}

ProfileFixture::ProfileFixture(const std::string& bytes)
    : model_(UniqueName("SettingsModel")),
      file_(folder_.Write("profile.ini", WithModel(bytes, model_))),
      entry_(model_, file_) {}
