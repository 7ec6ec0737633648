// AtomicFile: whole-file reads, and writes that never leave a half-written file behind.
#pragma once
#include <string>

class AtomicFile {
 public:
  // Writes bytes to a temporary file beside path, flushes it to the disk and renames it over
  // path: a reader (or a restart after a crash) sees the old content or the new, never a mix.
  // False with a message naming the file in error.
  static bool Write(const std::string& path, const std::string& bytes, std::string& error);
  static bool Read(const std::string& path, std::string& bytes, std::string& error);
  static bool Exists(const std::string& path);
};
