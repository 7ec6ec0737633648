// A response file on disk: its first line is read, then it is closed and deleted.
#pragma once
#include <memory>
#include <string>
#include <utility>

#include "app/CommandLine.h"
#include "platform/TextFile.h"

class DiskResponseFile : public ResponseFile {
 public:
  // Opens the file for reading, denying writes to others; null when it cannot be opened.
  static std::unique_ptr<ResponseFile> Open(const std::string& path);

  Read FirstLine(std::string& line) override;
  bool CloseAndDelete() override;

 private:
  explicit DiskResponseFile(std::string path) : path_(std::move(path)) {}

  std::string path_;
  platform::TextFile file_;
};
