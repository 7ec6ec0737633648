// FilePath: what a path that a user or a setting names may be opened as.
#pragma once
#include <windows.h>

#include <string>

namespace platform {

// CreateFile flags for every file a user or a setting names: should the path lead to a server
// after all (a pipe behind a share's name), that server may learn who the user is but never act
// as the user.
constexpr DWORD kNoImpersonation = SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION;

// True when the path (UTF-8) names a named pipe or a mailslot, on this machine or on a server,
// in any spelling Windows accepts ("\\.\pipe\x", "\\server\pipe\x", "\\localhost\PIPE\x",
// "\\?\UNC\server\pipe\x", "//server/pipe/x", ...), and every path through "\\?\GLOBALROOT\",
// where a pipe has too many names to tell. Decided from the text alone: opening such a path would
// already connect to whoever serves it.
bool NamesPipeOrMailslot(const std::string& path);

}  // namespace platform
