// Owner of a loaded library module: freed once, by the destructor.
#pragma once
#include <windows.h>
#include "platform/Owner.h"

namespace platform {

struct LibraryTraits : NullHandleTraits<HMODULE> {
  static void Close(HMODULE module) { ::FreeLibrary(module); }
};

class Library : public Owner<LibraryTraits> {
 public:
  // Maps a library file for its resources only (string tables and the like): none of its code
  // runs, not even its entry point. A bare file name is searched for as for any library.
  // Returns 0 or the Win32 error of the failure.
  DWORD LoadResourcesOnly(const char* fileName);
};

}  // namespace platform
