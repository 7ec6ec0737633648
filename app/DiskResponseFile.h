// A response file on disk: its first line is read, then it is deleted through its own handle.
#pragma once
#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "platform/TextFile.h"

class DiskResponseFile : public ResponseFile {
 public:
  // Opens the file for reading, denying writes to others; null when it cannot be opened.
  static std::unique_ptr<ResponseFile> Open(const std::string& path);

  Read FirstLine(std::string& line) override;
  bool CloseAndDelete() override;

 private:
  DiskResponseFile() = default;

  platform::TextFile m_file;
};
