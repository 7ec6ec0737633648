// AtomicFile: temporary file, flush, rename; with the POSIX and Windows forms of flush and rename.
#include "emulator/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Replaces a file as a whole by writing a temporary one beside it and renaming that over the
// target, and reads files back in one piece. The order in Write matters: the bytes must be on the
// disk and the file closed before the rename, or a crash could leave the new name on incomplete
// content. The helpers hide the platform differences.
bool FlushToDisk(std::FILE* file) {
  if (std::fflush(file) != 0) return false;
#ifdef _WIN32
  return _commit(_fileno(file)) == 0;
#else
  return fsync(fileno(file)) == 0;
#endif
}

bool Replace(const std::string& from, const std::string& to) {
#ifdef _WIN32
  // Without the replace flag this call fails when the target exists, whereas the POSIX rename
  // replaces it anyway.
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
  return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

int ProcessId() {
#ifdef _WIN32
  return _getpid();
#else
  return static_cast<int>(getpid());
#endif
}

}  // namespace

bool AtomicFile::Write(const std::string& path, const std::string& bytes, std::string& error) {
  // The process id keeps two processes writing the same path out of each other's temporary file.
  std::string temp = path + ".tmp" + std::to_string(ProcessId());
  std::FILE* file = std::fopen(temp.c_str(), "wb");
  if (!file) {
    error = temp + ": cannot create: " + std::strerror(errno);
    return false;
  }
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && FlushToDisk(file);
  // fclose stands first so that it runs even after a failed write; Windows would not rename or
  // remove the file while it is open.
  written = std::fclose(file) == 0 && written;
  if (!written || !Replace(temp, path)) {
    error = path + ": cannot write: " + std::strerror(errno);
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

bool AtomicFile::Read(const std::string& path, std::string& bytes, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = path + ": cannot read: " + std::strerror(errno);
    return false;
  }
  std::ostringstream content;
  content << file.rdbuf();
  bytes = content.str();
  return true;
}

bool AtomicFile::Exists(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return static_cast<bool>(file);
}
