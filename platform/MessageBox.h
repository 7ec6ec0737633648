// The program's message boxes: its own name as caption, an icon chosen from the buttons.
#pragma once
#include <windows.h>
#include <string>

namespace platform {

// Shows text with the program's title (the executable's base name, "Trellum") as caption.
// Without an icon in `type`, an OK or OK/Cancel box gets the exclamation icon. The box is owned
// by `owner` (may be null). Returns the button pressed (IDOK, ...), 0 on failure.
int ShowMessageBox(HWND owner, const std::string& text, UINT type = MB_OK);

// The executable's file name without folder and extension.
std::string ProgramTitle();

}  // namespace platform
