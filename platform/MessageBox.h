// The program's message boxes and the numbered-insert formatting of their texts (UTF-8).
#pragma once
#include <windows.h>
#include <string>

namespace platform {

// Shows text with the program's title (the executable's base name, "Trellum") as caption.
// Without an icon in `type`, an OK or OK/Cancel box gets the exclamation icon. The box is owned
// by `owner` (may be null). Returns the button pressed (IDOK, ...), 0 on failure.
int ShowMessageBox(HWND owner, const std::string& text, UINT type = MB_OK);

// The pattern with "%1" replaced by insert, through the system's message formatting: the
// inserted text is taken as it stands (per-cent signs and line breaks included). The pattern
// itself when it cannot be formatted.
std::string FormatInsert(const std::string& pattern, const std::string& insert);

}  // namespace platform
