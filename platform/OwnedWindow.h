// Owner of one window that its creator destroys: destroyed once, by the destructor.
#pragma once
#include <windows.h>
#include "platform/Owner.h"

namespace platform {

// DestroyWindow works only on the thread that created the window: the owner lives there too.
struct WindowTraits : NullHandleTraits<HWND> {
  static void Close(HWND window) { ::DestroyWindow(window); }
};

class OwnedWindow : public Owner<WindowTraits> {
 public:
  using Owner::Owner;
};

}  // namespace platform
