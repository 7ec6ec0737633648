// DllRes: the names of paper feed paths, from the string table of the model's driver library.
#include "settings/DllRes.h"

#include <windows.h>
#include <shlwapi.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/Program.h"
#include "settings/Profile.h"

namespace {

const int kNameBuffer = 1024;

// "PaperPath" and the code as an unsigned 32-bit number, at least four upper-case hex digits.
std::string PaperPathKey(int code) {
  char key[32];
  std::snprintf(key, sizeof key, "PaperPath%4.4X", static_cast<unsigned>(code));
  return key;
}

// The folder part of a path, without its last separator; empty when there is none. The shell's
// functions step over double-byte characters, so a trail byte 0x5C is never taken for one.
std::string FolderOf(const std::string& path) {
  std::vector<char> copy(path.begin(), path.end());
  copy.push_back('\0');
  const char* name = ::PathFindFileNameA(copy.data());
  if (name == copy.data()) return std::string();
  copy[static_cast<size_t>(name - copy.data())] = '\0';
  ::PathRemoveBackslashA(copy.data());
  return copy.data();
}

std::string SystemFolder() {
  char folder[MAX_PATH] = "";
  UINT length = ::GetSystemDirectoryA(folder, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::string(folder, length) : std::string();
}

// A bare library name is looked for beside the profile file, beside the program and in the
// system folder, in that order; never in the current folder or along PATH, where anybody may
// have put a library of that name. A name with a folder in it is used as it is.
void LoadDriverLibrary(platform::Library& library, const std::string& name, const std::string& profileFile) {
  const bool bare = ::PathFindFileNameA(name.c_str()) == name.c_str();
  if (!bare) {
    library.LoadResourcesOnly(name.c_str());
    return;
  }
  for (const std::string& folder : {FolderOf(profileFile), FolderOf(platform::ProgramPath()), SystemFolder()}) {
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
  char name[kNameBuffer] = "";
  int length = ::LoadStringA(m_library.get(), static_cast<UINT>(id), name, kNameBuffer);
  if (length <= 0) return std::string();
  return std::string(name, strnlen(name, kNameBuffer - 1));
}
