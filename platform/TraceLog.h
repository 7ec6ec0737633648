// TraceLog: the support trace, appended to a file that other copies may be writing at once.
#pragma once
#include <windows.h>

#include <mutex>
#include <string>
#include <string_view>

#include "platform/Handle.h"

namespace platform {

// Lines are UTF-8 text, written as they are: the file is UTF-8 whatever the system's code page.
// Each line goes out in one WriteFile on a handle opened for appending, under a lock of a byte
// range far past any data, so that no line is ever split by another copy's line. Nothing the
// trace meets may change what the program does: the open and the lock are bounded in time, a
// path that is no disk file is refused, and a trace that cannot be opened or written stays
// silent. Past its size limit the file moves to "<name>.1" (replacing an older one) and a new
// file starts. Lines may come from any thread.
class TraceLog {
 public:
  enum class OpenResult { Opened, NotAbsolute, NotADiskFile, Failed, TimedOut };

  static constexpr ULONGLONG kDefaultSizeLimit = 10ull * 1024 * 1024;
  // An unreachable share may hold CreateFile for many seconds: the program starts without the
  // trace instead.
  static constexpr DWORD kOpenBoundMs = 500;
  // Another copy that holds the lock for longer than this (a hung share, a stopped process)
  // does not hold this one up: the line is written without the lock.
  static constexpr DWORD kLockBoundMs = 200;

  TraceLog() = default;
  TraceLog(const TraceLog&) = delete;
  TraceLog& operator=(const TraceLog&) = delete;

  // Opens (or creates) the file (path in UTF-8) for appending; anything but Opened leaves the trace off. The
  // path must be absolute (a drive or a share) and name a disk file.
  OpenResult Open(const std::string& path, ULONGLONG sizeLimit = kDefaultSizeLimit, DWORD openBoundMs = kOpenBoundMs);
  bool IsOpen() const { return static_cast<bool>(m_file); }
  // Why the trace is off after Open, as words that follow the file's name.
  static const char* Describe(OpenResult result);

  // One line, stamped with the time, process and thread.
  void Write(std::string_view text);
  // One line: what, then the bytes as hex and readable text.
  void WriteBytes(std::string_view what, const void* data, size_t length);

 private:
  void Append(const std::string& line);
  bool LockWithBound(OVERLAPPED& range) const;
  // Under the lock of a file past the size limit: moves it aside and starts a new one, or
  // follows another copy that has done so already.
  void Rotate();

  std::string m_strPath;
  ULONGLONG m_nSizeLimit = kDefaultSizeLimit;
  Handle m_file;
  std::mutex m_order;  // keeps this process's threads from taking turns inside one lock
};

}  // namespace platform
