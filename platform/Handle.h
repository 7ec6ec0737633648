// Owner of one kernel handle: closed once, by the destructor.
#pragma once
#include <windows.h>
#include "platform/Owner.h"

namespace platform {

struct HandleTraits : NullHandleTraits<HANDLE> {
  // Win32 reports "no handle" as null or as INVALID_HANDLE_VALUE, depending on the call.
  static bool IsNone(HANDLE h) { return h == nullptr || h == INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) { ::CloseHandle(h); }
};

class Handle : public Owner<HandleTraits> {
 public:
  using Owner::Owner;
};

}  // namespace platform
