// ByteLog: one append per send, closed at once so that a reader sees it.
#include "emulator/ByteLog.h"

#include <cstdio>

std::string ByteLog::FileName(int printer, std::uint32_t type) {
  char name[64];
  std::snprintf(name, sizeof name, "printer%d-%08X.bin", printer, static_cast<unsigned>(type));
  return name;
}

void ByteLog::Append(int printer, std::uint32_t type, const std::string& bytes) {
  if (folder_.empty()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  std::string path = folder_ + "/" + FileName(printer, type);
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (!file) {
    std::fprintf(stderr, "emulator: %s: cannot append to the byte log\n", path.c_str());
    return;
  }
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}
