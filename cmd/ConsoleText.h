// ConsoleText: the console program's standard streams, its text conversions and its prompt.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>

namespace console {

// One standard output stream. On a console it writes characters (UTF-16), so Japanese shows
// correctly whatever the console's code page; redirected to a file or pipe it writes UTF-8,
// whatever the system's code page.
class OutputStream {
 public:
  explicit OutputStream(DWORD which);

  bool IsConsole() const { return m_console; }
  // A write that failed (a full disk, a share gone away) stops all later ones: the system's
  // error, or 0 while every write went out. A reader that went away (a pipe closed) is no
  // failure: what is left is dropped.
  DWORD GetFailure() const { return m_dwFailure; }
  // UTF-8 text: characters on a console, UTF-8 bytes elsewhere.
  void WriteUtf8(std::string_view text) const;

 private:
  void WriteWide(const std::wstring& text) const;
  void WriteBytes(std::string_view bytes) const;

  HANDLE m_handle;  // a standard handle: the process's, never closed here
  bool m_console;
  mutable DWORD m_dwFailure = 0;
  mutable bool m_bReaderGone = false;
};

// True when standard input is a console, where a question can be asked.
bool InputIsConsole();
// One line typed on the console, without its line end, in UTF-8. False when
// nothing could be read (end of input, Ctrl+C).
bool ReadConsoleLine(std::string& line);
// True when a typed answer to a [y/N] question says yes: y or yes, in lower, upper or title case.
bool IsYes(std::string_view answer);

}  // namespace console
