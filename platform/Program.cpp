// The running program's own file: its path, its title and its help file.
#include "platform/Program.h"

#include <windows.h>
#include <shlwapi.h>

#include <vector>

namespace platform {

std::string ProgramPath() {
  std::vector<char> path(MAX_PATH);
  for (;;) {
    DWORD length = ::GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) return std::string(path.data(), length);
    path.resize(path.size() * 2);
  }
}

// The shell's path functions step over double-byte characters, so a trail byte that looks like
// a backslash or a dot is never taken for one.
std::string ProgramTitle() {
  std::string path = ProgramPath();
  const char* name = ::PathFindFileNameA(path.c_str());
  const char* extension = ::PathFindExtensionA(name);
  return std::string(name, extension);
}

namespace {

std::string ProgramPathWithExtension(const char* newExtension) {
  std::string path = ProgramPath();
  if (path.empty()) return {};
  const char* extension = ::PathFindExtensionA(path.c_str());
  return path.substr(0, static_cast<size_t>(extension - path.c_str())) + newExtension;
}

}  // namespace

std::string ProgramHelpFile() { return ProgramPathWithExtension(".HLP"); }

std::string ProgramHtmlHelpFile() { return ProgramPathWithExtension(".chm"); }

}  // namespace platform
