// A buffered text file opened for reading.
#include "platform/TextFile.h"

#include <cstring>
#include <utility>

#include "platform/Unicode.h"

namespace platform {

namespace {
constexpr size_t kBufferSize = 4096;
}

DWORD TextFile::Open(const char* path, Access access) {
  Close();
  const DWORD rights = GENERIC_READ | (access == Access::ReadAndDelete ? DELETE : 0);
  Handle file(::CreateFileW(Wide(path ? path : "").c_str(), rights, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return ::GetLastError();
  if (::GetFileType(file.get()) != FILE_TYPE_DISK) return ERROR_BAD_FILE_TYPE;
  file_ = std::move(file);
  buffer_.resize(kBufferSize);
  return 0;
}

DWORD TextFile::MarkForDeletion() {
  if (!file_) return ERROR_INVALID_HANDLE;
  FILE_DISPOSITION_INFO disposition = {};
  disposition.DeleteFile = TRUE;
  if (!::SetFileInformationByHandle(file_.get(), FileDispositionInfo, &disposition, sizeof disposition)) {
    return ::GetLastError();
  }
  return 0;
}

void TextFile::Close() {
  file_.reset();
  next_ = end_ = 0;
  bufferOffset_ = 0;
  failed_ = false;
}

bool TextFile::Fill() {
  if (failed_ || !file_) {
    failed_ = true;
    return false;
  }
  bufferOffset_ += static_cast<LONGLONG>(end_);
  next_ = end_ = 0;
  DWORD got = 0;
  if (!::ReadFile(file_.get(), buffer_.data(), static_cast<DWORD>(buffer_.size()), &got, nullptr)) {
    failed_ = true;
    return false;
  }
  end_ = got;
  return got > 0;
}

TextFile::Read TextFile::ReadLine(std::string& line) {
  line.clear();
  bool any = false;
  for (;;) {
    if (next_ == end_ && !Fill()) {
      if (failed_) return Read::Error;
      return any ? Read::Line : Read::End;
    }
    any = true;
    const char* begin = buffer_.data() + next_;
    const char* stop = buffer_.data() + end_;
    const char* lf = static_cast<const char*>(memchr(begin, '\n', stop - begin));
    if (!lf) {
      line.append(begin, stop);
      next_ = end_;
      continue;
    }
    line.append(begin, lf);
    next_ += static_cast<size_t>(lf - begin) + 1;
    // Text mode: the CR of a CR LF pair is part of the line end.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return Read::Line;
  }
}

bool TextFile::Tell(LONGLONG& position) const {
  if (!file_) return false;
  position = bufferOffset_ + static_cast<LONGLONG>(next_);
  return true;
}

bool TextFile::Seek(LONGLONG position) {
  if (!file_) return false;
  LARGE_INTEGER to;
  to.QuadPart = position;
  next_ = end_ = 0;
  if (!::SetFilePointerEx(file_.get(), to, nullptr, FILE_BEGIN)) {
    failed_ = true;
    bufferOffset_ = 0;
    return false;
  }
  bufferOffset_ = position;
  failed_ = false;
  return true;
}

}  // namespace platform
