// The program's message boxes and the numbered-insert formatting of their texts.
#include "platform/MessageBox.h"

#include "platform/Program.h"

namespace platform {

int ShowMessageBox(HWND owner, const std::string& text, UINT type) {
  if ((type & MB_ICONMASK) == 0) {
    UINT buttons = type & MB_TYPEMASK;
    if (buttons == MB_OK || buttons == MB_OKCANCEL) type |= MB_ICONEXCLAMATION;
  }
  return ::MessageBoxA(owner, text.c_str(), ProgramTitle().c_str(), type);
}

std::string FormatInsert(const std::string& pattern, const std::string& insert) {
  DWORD_PTR arguments[] = {reinterpret_cast<DWORD_PTR>(insert.c_str())};
  char* formatted = nullptr;
  DWORD length = ::FormatMessageA(
      FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY | FORMAT_MESSAGE_ALLOCATE_BUFFER, pattern.c_str(), 0,
      0, reinterpret_cast<char*>(&formatted), 0, reinterpret_cast<va_list*>(arguments));
  std::string text = length != 0 && formatted ? std::string(formatted, length) : pattern;
  if (formatted) ::LocalFree(formatted);
  return text;
}

}  // namespace platform
