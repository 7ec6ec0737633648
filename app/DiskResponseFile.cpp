// A response file on disk: its first line is read, then it is deleted through its own handle.
#include "app/DiskResponseFile.h"

std::unique_ptr<ResponseFile> DiskResponseFile::Open(const std::string& path) {
  std::unique_ptr<DiskResponseFile> file(new DiskResponseFile());
  if (file->m_file.Open(path.c_str(), platform::TextFile::Access::ReadAndDelete) != 0) return nullptr;
  return file;
}

ResponseFile::Read DiskResponseFile::FirstLine(std::string& line) {
  switch (m_file.ReadLine(line)) {
    case platform::TextFile::Read::Line:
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
