// A buffered text file opened for reading.
#include "platform/TextFile.h"

#include <cstring>
#include <utility>

#include "platform/FilePath.h"
#include "platform/Unicode.h"

namespace platform {

namespace {
constexpr size_t kBufferSize = 4096;
}

DWORD TextFile::Open(const char* path, Access access) {
  Close();
  // Refused by its name: opening a pipe would already connect to whoever serves it.
  if (path && NamesPipeOrMailslot(path)) return ERROR_BAD_FILE_TYPE;
  // DELETE is asked for only when needed: a file that may be read but not deleted would otherwise
  // fail to open.
  const DWORD rights = GENERIC_READ | (access == Access::ReadAndDelete ? DELETE : 0);
  Handle file(::CreateFileW(Wide(path ? path : "").c_str(), rights, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | kNoImpersonation, nullptr));
  if (!file) return ::GetLastError();
  // The handle is still local here, so a refused device is closed on return and IsOpen stays
  // false.
  if (::GetFileType(file.get()) != FILE_TYPE_DISK) return ERROR_BAD_FILE_TYPE;
  m_file = std::move(file);
  m_buffer.resize(kBufferSize);
  return 0;
}

DWORD TextFile::MarkForDeletion() {
  if (!m_file) return ERROR_INVALID_HANDLE;
  FILE_DISPOSITION_INFO disposition = {};
  disposition.DeleteFile = TRUE;
  if (!::SetFileInformationByHandle(m_file.get(), FileDispositionInfo, &disposition, sizeof disposition)) {
    return ::GetLastError();
  }
  return 0;
}

void TextFile::Close() {
  m_file.reset();
  m_next = m_end = 0;
  m_bufferOffset = 0;
  m_failed = false;
}

// Call only with the buffer used up, as its contents are dropped. The offset advances by the old
// m_end: after a first full buffer it goes from 0 to 4096. At the end of the file m_end stays 0,
// so further calls don't move it. Without an open file it sets m_failed, so readers report Error,
// not End.
bool TextFile::Fill() {
  if (m_failed || !m_file) {
    m_failed = true;
    return false;
  }
  m_bufferOffset += static_cast<LONGLONG>(m_end);
  m_next = m_end = 0;
  DWORD got = 0;
  if (!::ReadFile(m_file.get(), m_buffer.data(), static_cast<DWORD>(m_buffer.size()), &got, nullptr)) {
    m_failed = true;
    return false;
  }
  m_end = got;
  return got > 0;
}

TextFile::Read TextFile::ReadLine(std::string& line) {
  line.clear();
  // Tells an empty line from the end: "a\n\nb" gives "a", "", "b", then End.
  bool any = false;
  for (;;) {
    if (m_next == m_end && !Fill()) {
      if (m_failed) return Read::Error;
      return any ? Read::Line : Read::End;
    }
    any = true;
    const char* begin = m_buffer.data() + m_next;
    const char* stop = m_buffer.data() + m_end;
    const char* lf = static_cast<const char*>(memchr(begin, '\n', stop - begin));
    if (!lf) {
      line.append(begin, stop);
      m_next = m_end;
      continue;
    }
    // The CR is looked for in line, not in the buffer, so a CR LF pair split between two fills is
    // still removed. A last line without LF keeps its CR.
    line.append(begin, lf);
    m_next += static_cast<size_t>(lf - begin) + 1;
    // Text mode: the CR of a CR LF pair is part of the line end.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return Read::Line;
  }
}

TextFile::Read TextFile::ReadRest(std::string& text) {
  text.clear();
  while (m_next < m_end || Fill()) {
    text.append(m_buffer.data() + m_next, m_buffer.data() + m_end);
    m_next = m_end;
  }
  // On an error, text keeps the bytes read before it.
  if (m_failed) return Read::Error;
  return text.empty() ? Read::End : Read::Line;
}

bool TextFile::Tell(LONGLONG& position) const {
  if (!m_file) return false;
  // The system's file pointer is already at the buffer's end, so the position is computed: offset
  // 4096 with m_next 10 gives 4106.
  position = m_bufferOffset + static_cast<LONGLONG>(m_next);
  return true;
}

bool TextFile::Seek(LONGLONG position) {
  if (!m_file) return false;
  LARGE_INTEGER to;
  to.QuadPart = position;
  m_next = m_end = 0;
  if (!::SetFilePointerEx(m_file.get(), to, nullptr, FILE_BEGIN)) {
    // The buffer is already dropped, so reads report Error until a Seek succeeds.
    m_failed = true;
    m_bufferOffset = 0;
    return false;
  }
  m_bufferOffset = position;
  m_failed = false;
  return true;
}

}  // namespace platform
