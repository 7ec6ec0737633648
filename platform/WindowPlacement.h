// Where a top-level window stands on the screen.
#pragma once
#include <windows.h>

namespace platform {

// Centres the window in the work area of the monitor it is on (the nearest one).
void CenterOnScreen(HWND window);

}  // namespace platform
