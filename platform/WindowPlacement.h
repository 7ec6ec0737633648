// Where a top-level window stands on the screen.
#pragma once
#include <windows.h>

namespace platform {

// Centres a window on its owner when the owner is visible and not minimized, else in the work
// area of the monitor that the owner, or without an owner the cursor, is on. The window is kept
// inside that work area as far as its size allows.
void CenterOnOwnerOrWorkArea(HWND window);

}  // namespace platform
