// A buffered text file opened for reading: lines of any length, CR LF read as LF. Lines are the
// file's bytes; the reader knows their code page.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "platform/Handle.h"

namespace platform {

class TextFile {
 public:
  enum class Read { Line, End, Error };

  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  enum class Access { Read, ReadAndDelete };

  // Opens an existing file on disk (path in UTF-8) for reading; others may read it too but not write it while
  // it is open. Pipes, consoles and other devices are refused (ERROR_BAD_FILE_TYPE) before
  // anything is read from them, so a reader that never writes cannot stall us; a pipe's name,
  // here or on a server, is refused before it is opened. ReadAndDelete
  // also lets MarkForDeletion delete the file. Returns 0 or the Win32 error of the failure.
  DWORD Open(const char* path, Access access = Access::Read);
  bool IsOpen() const { return static_cast<bool>(m_file); }
  void Close();
  // Has the open file deleted when its handle closes: the file deleted is the one that was
  // read, even when another file has taken its name meanwhile. Needs Access::ReadAndDelete.
  // Returns 0 or the Win32 error of the failure.
  DWORD MarkForDeletion();

  // The next line without its line end. End: no bytes were left. Error: the file could not be
  // read (the error stays until the next Seek).
  Read ReadLine(std::string& line);
  // The rest of the file's bytes as they are, line ends included. End: no bytes were left.
  Read ReadRest(std::string& text);

  // The offset of the next byte ReadLine will look at.
  bool Tell(LONGLONG& position) const;
  // Moves to an offset taken with Tell; false when the file cannot be repositioned.
  bool Seek(LONGLONG position);

 private:
  // Refills the buffer; false at the end of the file or on an error (m_failed then set).
  bool Fill();

  Handle m_file;
  std::vector<char> m_buffer;
  size_t m_next = 0;
  size_t m_end = 0;
  LONGLONG m_bufferOffset = 0;  // file offset of m_buffer[0]
  bool m_failed = false;
};

}  // namespace platform
