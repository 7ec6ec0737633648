// The program's message boxes and the numbered-insert formatting of their texts.
#include "platform/MessageBox.h"

#include "platform/Program.h"
#include "platform/Unicode.h"

namespace platform {

// Converts UTF-8 text to UTF-16 for the system's message box and message formatter, adding a
// default icon to plain notices.
int ShowMessageBox(HWND owner, const std::string& text, UINT type) {
  if ((type & MB_ICONMASK) == 0) {
    UINT buttons = type & MB_TYPEMASK;
    // Boxes with other buttons, such as Yes/No, stay without an icon.
    if (buttons == MB_OK || buttons == MB_OKCANCEL) type |= MB_ICONEXCLAMATION;
  }
  return ::MessageBoxW(owner, Wide(text).c_str(), Wide(ProgramTitle()).c_str(), type);
}

std::string FormatInsert(const std::string& pattern, const std::string& insert) {
  const std::wstring widePattern = Wide(pattern);
  const std::wstring wideInsert = Wide(insert);
  // Holds one insert, so the pattern must not refer to %2 or higher.
  DWORD_PTR arguments[] = {reinterpret_cast<DWORD_PTR>(wideInsert.c_str())};
  wchar_t* formatted = nullptr;
  DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY | FORMAT_MESSAGE_ALLOCATE_BUFFER, widePattern.c_str(),
      0, 0, reinterpret_cast<wchar_t*>(&formatted), 0, reinterpret_cast<va_list*>(arguments));
  // A length of 0 means failure or an empty result; both return the pattern.
  std::string text = length != 0 && formatted ? Utf8(std::wstring_view(formatted, length)) : pattern;
  // The system allocated this buffer, so it is released here after the copy.
  if (formatted) ::LocalFree(formatted);
  return text;
}

}  // namespace platform
