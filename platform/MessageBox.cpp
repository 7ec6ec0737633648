// The program's message boxes: its own name as caption, an icon chosen from the buttons.
#include "platform/MessageBox.h"

#include <shlwapi.h>

#include <vector>

namespace platform {

std::string ProgramTitle() {
  std::vector<char> path(MAX_PATH);
  for (;;) {
    DWORD length = ::GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) break;
    path.resize(path.size() * 2);
  }
  std::string name = ::PathFindFileNameA(path.data());
  size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

int ShowMessageBox(HWND owner, const std::string& text, UINT type) {
  if ((type & MB_ICONMASK) == 0) {
    UINT buttons = type & MB_TYPEMASK;
    if (buttons == MB_OK || buttons == MB_OKCANCEL) type |= MB_ICONEXCLAMATION;
  }
  return ::MessageBoxA(owner, text.c_str(), ProgramTitle().c_str(), type);
}

}  // namespace platform
