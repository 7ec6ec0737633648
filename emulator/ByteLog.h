// ByteLog: every byte the emulator receives on a channel, appended to a file per printer and channel.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>

// The file of printer i (in the order the printer files were given, from 0) and channel type T
// is DIR/printer<i>-<T as 8 hexadecimal digits>.bin, e.g. printer0-10010003.bin. The bytes of a
// send are in the file before the library's send returns.
class ByteLog {
 public:
  // An empty folder logs nothing.
  explicit ByteLog(std::string folder) : folder_(std::move(folder)) {}

  static std::string FileName(int printer, std::uint32_t type);
  void Append(int printer, std::uint32_t type, const std::string& bytes);

 private:
  std::mutex mutex_;
  std::string folder_;
};
