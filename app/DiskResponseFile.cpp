// A response file on disk: its first line is read, then it is closed and deleted.
#include "app/DiskResponseFile.h"

#include <windows.h>

std::unique_ptr<ResponseFile> DiskResponseFile::Open(const std::string& path) {
  std::unique_ptr<DiskResponseFile> file(new DiskResponseFile(path));
  if (file->file_.Open(path.c_str()) != 0) return nullptr;
  return file;
}

ResponseFile::Read DiskResponseFile::FirstLine(std::string& line) {
  switch (file_.ReadLine(line)) {
    case platform::TextFile::Read::Line:
      return Read::Line;
    case platform::TextFile::Read::End:
      return Read::Empty;
    case platform::TextFile::Read::Error:
      break;
  }
  return Read::Error;
}

bool DiskResponseFile::CloseAndDelete() {
  file_.Close();
  return ::DeleteFileA(path_.c_str()) != FALSE;
}
