// DllRes: the names of paper feed paths, from the string table of the model's driver library.
#include "settings/DllRes.h"

#include <windows.h>
#include <shlwapi.h>

#include <cwchar>

#include "platform/Digits.h"
#include "platform/Program.h"
#include "platform/Unicode.h"
#include "settings/Profile.h"

namespace {

const int kNameBuffer = 1024;

// "PaperPath" and the code as an unsigned 32-bit number, at least four upper-case hex digits.
std::string PaperPathKey(int code) {
  std::string key = "PaperPath";
  digits::AppendHex(key, static_cast<unsigned>(code), 4);
  return key;
}

// The folder part of a path, without its last separator; empty when there is none.
std::string FolderOf(const std::string& path) {
  std::wstring copy = platform::Wide(path);
  const wchar_t* name = ::PathFindFileNameW(copy.c_str());
  if (name == copy.c_str()) return std::string();
  copy.resize(static_cast<size_t>(name - copy.c_str()));
  copy.push_back(L'\0');
  ::PathRemoveBackslashW(&copy[0]);
  return platform::Utf8(copy.c_str());
}

// A bare library name is looked for beside the profile file, beside the program and in the
// system folder, in that order; never in the current folder or along PATH, where anybody may
// have put a library of that name. A name with a folder in it is used as it is.
void LoadDriverLibrary(platform::Library& library, const std::string& name, const std::string& profileFile) {
  const std::wstring wideName = platform::Wide(name);
  const bool bare = ::PathFindFileNameW(wideName.c_str()) == wideName.c_str();
  if (!bare) {
    library.LoadResourcesOnly(name.c_str());
    return;
  }
  for (const std::string& folder :
       {FolderOf(profileFile), FolderOf(platform::ProgramPath()), platform::SystemFolder()}) {
    if (folder.empty()) continue;
    if (library.LoadResourcesOnly((folder + "\\" + name).c_str()) == 0) return;
  }
}

}  // namespace

DllRes::DllRes(const char* model) : m_strModel(model ? model : "") {
  std::string library = Profile(m_strModel.c_str()).GetString("PrnDll", std::string());
  if (!library.empty()) LoadDriverLibrary(m_library, library, Profile::FilePath(m_strModel.c_str()));
}

std::string DllRes::GetPaperPathName(int code) const {
  if (!m_library) return std::string();
  long id = Profile(m_strModel.c_str()).GetNumber(PaperPathKey(code).c_str(), 0);
  // String ids are 16 bits wide; the system would look up a larger one by its low word and
  // answer with some other string.
  if (id < 0 || id > 0xFFFF) return std::string();
  // The library's string table is Unicode: read as it stands, not through a code page.
  wchar_t name[kNameBuffer] = L"";
  int length = ::LoadStringW(m_library.get(), static_cast<UINT>(id), name, kNameBuffer);
  if (length <= 0) return std::string();
  return platform::Utf8(std::wstring_view(name, wcsnlen(name, kNameBuffer - 1)));
}
