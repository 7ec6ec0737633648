// FilePath: what a path that a user or a setting names may be opened as.
#include "platform/FilePath.h"

#include <vector>

#include "platform/Mbcs.h"
#include "platform/Unicode.h"

namespace platform {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The path's components after its first `skip` characters, up to `count` of them.
std::vector<std::string> Components(const std::string& path, size_t skip, size_t count) {
  std::vector<std::string> parts;
  size_t at = skip;
  while (at <= path.size() && parts.size() < count) {
    size_t end = at;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    parts.push_back(path.substr(at, end - at));
    at = end + 1;
  }
  return parts;
}

// Windows drops the dots and blanks that end a name: "pipe. " opens as "pipe".
bool IsPipeShare(std::string name) {
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
  return mbcs::EqualNoCase(name, "pipe", mbcs::NoLeadByte) || mbcs::EqualNoCase(name, "mailslot", mbcs::NoLeadByte);
}

// "\\.\", "\\?\" and "\??\": the device and NT namespaces, where the first name is a device.
bool IsNamespacePrefix(const std::string& path) {
  if (path.size() < 4 || !IsSeparator(path[0]) || !IsSeparator(path[3])) return false;
  return (IsSeparator(path[1]) && (path[2] == '.' || path[2] == '?')) || (path[1] == '?' && path[2] == '?');
}

bool Spelled(const std::string& path) {
  if (IsNamespacePrefix(path)) {
    // "\\.\pipe\x", or a share through "\\?\UNC\server\pipe\x".
    const std::vector<std::string> parts = Components(path, 4, 3);
    if (mbcs::EqualNoCase(parts[0], "UNC", mbcs::NoLeadByte)) return parts.size() == 3 && IsPipeShare(parts[2]);
    // The object manager's own names: a pipe has more spellings there ("Device\NamedPipe\x",
    // "Device\Mup\server\pipe\x", links) than a name can be checked for, and no file a user names needs them.
    if (mbcs::EqualNoCase(parts[0], "GLOBALROOT", mbcs::NoLeadByte)) return true;
    return IsPipeShare(parts[0]);
  }
  if (path.size() < 2 || !IsSeparator(path[0]) || !IsSeparator(path[1])) return false;
  // A share: "\\server\share\...", where the share "pipe" is the server's pipes.
  const std::vector<std::string> parts = Components(path, 2, 2);
  return parts.size() == 2 && IsPipeShare(parts[1]);
}

// The path as Windows will open it ("..", "." and doubled separators resolved); empty when it
// cannot say.
std::string FullPath(const std::string& path) {
  const std::wstring wide = Wide(path);
  DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return std::string();
  std::wstring full(size, L'\0');
  size = ::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (size == 0 || size >= full.size()) return std::string();
  full.resize(size);
  return Utf8(full);
}

}  // namespace

bool NamesPipeOrMailslot(const std::string& path) { return Spelled(path) || Spelled(FullPath(path)); }

}  // namespace platform
