// WholeFile: what a file holds now, also while another process (the program, the emulator)
// still has it open for writing or deleting.
#pragma once
#include <windows.h>

#include <string>

#include "platform/Handle.h"

// The bytes of the file; empty when it cannot be opened.
inline std::string ReadWholeFile(const std::string& path) {
  std::string text;
  platform::Handle file(::CreateFileA(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                      nullptr));
  char buffer[65536];
  DWORD read = 0;
  while (file && ::ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
  return text;
}
