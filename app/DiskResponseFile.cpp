// A response file on disk: its first line is read, then it is deleted through its own handle.
#include "app/DiskResponseFile.h"

#include "platform/Unicode.h"

namespace {
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
}

std::unique_ptr<ResponseFile> DiskResponseFile::Open(const std::string& path) {
  std::unique_ptr<DiskResponseFile> file(new DiskResponseFile());
  if (file->m_file.Open(path.c_str(), platform::TextFile::Access::ReadAndDelete) != 0) return nullptr;
  return file;
}

ResponseFile::Read DiskResponseFile::FirstLine(std::string& line) {
  std::string bytes;
  switch (m_file.ReadLine(bytes)) {
    case platform::TextFile::Read::Line:
      // The status tool writes the file in the system code page, as it always has; a file that
      // starts with the UTF-8 mark is UTF-8.
      if (bytes.compare(0, kUtf8Mark.size(), kUtf8Mark) == 0) {
        line = bytes.substr(kUtf8Mark.size());
      } else {
        line = platform::FromCodePage(bytes, CP_ACP);
      }
      return Read::Line;
    case platform::TextFile::Read::End:
      return Read::Empty;
    case platform::TextFile::Read::Error:
      break;
  }
  return Read::Error;
}

// Deleted through the handle it was read with, so no other file that took its name meanwhile
// can be deleted in its place.
bool DiskResponseFile::CloseAndDelete() {
  const bool marked = m_file.MarkForDeletion() == 0;
  m_file.Close();
  return marked;
}
