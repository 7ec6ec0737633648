// The monitor that the program's windows open on, decided once as the program starts.
#pragma once
#include <windows.h>

#include <optional>

namespace platform {

struct HomeMonitor {
  RECT workArea = {};  // the monitor less its taskbar and other docked bars
  UINT dpi = 96;
};

// The monitor of the window in the foreground (the tool that started the program), else the
// cursor's, else the primary; nothing when the system lists no monitor.
std::optional<HomeMonitor> FindHomeMonitor();

}  // namespace platform
