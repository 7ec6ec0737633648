// ConsoleText: the console program's standard streams, its text conversions and its prompt.
#include "cmd/ConsoleText.h"

#include <algorithm>

#include "platform/Unicode.h"

namespace console {

namespace {

// GetConsoleMode succeeds only on a console handle, so its success is the test and the mode itself
// is dropped. A file or a pipe gives false, and so does a process without the stream (null).
bool IsConsoleHandle(HANDLE handle) {
  DWORD mode = 0;
  return handle && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != FALSE;
}

}  // namespace

OutputStream::OutputStream(DWORD which) : m_handle(::GetStdHandle(which)), m_console(IsConsoleHandle(m_handle)) {}

void OutputStream::WriteUtf8(std::string_view text) const {
  if (m_console) {
    WriteWide(platform::Wide(text));
  } else {
    WriteBytes(text);
  }
}

void OutputStream::WriteWide(const std::wstring& text) const {
  size_t done = 0;
  while (done < text.size()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(text.size() - done, 8192));
    // A failed console write drops the rest of the text and leaves GetFailure at 0; only
    // WriteBytes records failures.
    if (!::WriteConsoleW(m_handle, text.data() + done, chunk, &written, nullptr) || written == 0) return;
    done += written;
  }
}

void OutputStream::WriteBytes(std::string_view bytes) const {
  // The first failure or closed pipe is final: later calls return here, so the output never
  // resumes after a gap.
  if (!m_handle || m_handle == INVALID_HANDLE_VALUE || m_dwFailure != 0 || m_bReaderGone) return;
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
    if (!::WriteFile(m_handle, bytes.data() + done, chunk, &written, nullptr)) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA) {
        m_bReaderGone = true;
      } else {
        m_dwFailure = error != 0 ? error : ERROR_WRITE_FAULT;
      }
      return;
    }
    // A successful write of 0 bytes would keep this loop turning forever, so it counts as a fault.
    if (written == 0) {
      m_dwFailure = ERROR_WRITE_FAULT;
      return;
    }
    done += written;
  }
}

bool InputIsConsole() { return IsConsoleHandle(::GetStdHandle(STD_INPUT_HANDLE)); }

// Collects pieces of up to 256 characters until one holds a line end, then cuts there: "y\r\n"
// gives "y". Enter alone gives true with an empty line.
bool ReadConsoleLine(std::string& line) {
  HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  std::wstring typed;
  for (;;) {
    wchar_t buffer[256];
    DWORD read = 0;
    if (!::ReadConsoleW(input, buffer, 256, &read, nullptr) || read == 0) return false;
    typed.append(buffer, read);
    const size_t end = typed.find_first_of(L"\r\n");
    if (end != std::wstring::npos) {
      typed.resize(end);
      break;
    }
  }
  line = platform::Utf8(typed);
  return true;
}

bool IsYes(std::string_view answer) {
  return answer == "y" || answer == "Y" || answer == "yes" || answer == "YES" || answer == "Yes";
}

}  // namespace console
