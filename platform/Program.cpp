// The running program's own file: its path, its title and its help file.
#include "platform/Program.h"

#include <windows.h>
#include <shlwapi.h>

#include <vector>

#include "platform/Unicode.h"

namespace platform {

namespace {

// Asks the system for the executable's path and derives the title and the help file paths from it
// by cutting at the extension. The path is fetched anew on each call.
std::wstring WideProgramPath() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // A length equal to the buffer size means the path was cut, so the buffer doubles: 260, then
    // 520.
    if (length < path.size()) return std::wstring(path.data(), length);
    path.resize(path.size() * 2);
  }
}

}  // namespace

std::string ProgramPath() { return Utf8(WideProgramPath()); }

std::string ProgramTitle() {
  std::wstring path = WideProgramPath();
  const wchar_t* name = ::PathFindFileNameW(path.c_str());
  // Without an extension this points at the terminator, so the whole name is kept.
  const wchar_t* extension = ::PathFindExtensionW(name);
  return Utf8(std::wstring(name, extension));
}

namespace {

std::string ProgramPathWithExtension(const char* newExtension) {
  std::wstring path = WideProgramPath();
  // Otherwise the result would be a bare extension.
  if (path.empty()) return {};
  const wchar_t* extension = ::PathFindExtensionW(path.c_str());
  return Utf8(path.substr(0, static_cast<size_t>(extension - path.c_str()))) + newExtension;
}

}  // namespace

std::string ProgramHelpFile() { return ProgramPathWithExtension(".HLP"); }

std::string ProgramHtmlHelpFile() { return ProgramPathWithExtension(".chm"); }

}  // namespace platform
