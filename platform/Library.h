// Owner of a loaded library module: freed once, by the destructor.
#pragma once
#include <windows.h>

#include <string>

#include "platform/Owner.h"

namespace platform {

struct LibraryTraits : NullHandleTraits<HMODULE> {
  static void Close(HMODULE module) { ::FreeLibrary(module); }
};

// The system folder (System32, or SysWOW64 for a 32-bit program on 64-bit Windows) in UTF-8,
// without a final separator; empty when the system cannot tell it.
std::string SystemFolder();

class Library : public Owner<LibraryTraits> {
 public:
  // Maps a library file for its resources only (string tables and the like): none of its code
  // runs, not even its entry point. A bare file name is searched for as for any library.
  // The name is UTF-8. Returns 0 or the Win32 error of the failure.
  DWORD LoadResourcesOnly(const char* fileName);
  // Loads a library of Windows itself from the system folder, never from the program's or the
  // current folder, so that no file planted there runs in its place. Returns 0 or the error.
  DWORD LoadFromSystemFolder(const char* fileName);
};

}  // namespace platform
