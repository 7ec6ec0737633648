// Where a top-level window stands on the screen.
#pragma once
#include <windows.h>

#include <optional>

#include "platform/HomeMonitor.h"

namespace platform {

// Places a window that is about to open: centred on its owner when the owner is visible and not
// minimized (kept inside the owner's monitor's work area as far as its size allows), else
// centred in the home monitor's work area, else in the work area of the monitor that the owner,
// or without an owner the cursor, is on. A window larger than the work area keeps its top left
// corner in it.
void PlaceForOpening(HWND window, const std::optional<HomeMonitor>& home);

}  // namespace platform
