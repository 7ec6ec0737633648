// TraceLog: the support trace, appended to a file that other copies may be writing at once.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

namespace platform {

// Lines are UTF-8 text, written as they are: the file is UTF-8 whatever the system's code page.
// Each line goes out in one WriteFile on a handle opened for appending, under a lock of a byte
// range far past any data, so that no line is ever split by another copy's line. Nothing the
// trace meets may change what the program does or slow a caller down: a caller only queues its
// line, and one writer thread of the trace's own does the file's work (lock, size check,
// rotation, write). A full queue drops lines and counts them; the count is written once the
// writer catches up. The open is bounded in time, a path that is no disk file is refused, and a
// trace that cannot be opened or written stays silent. Past its size limit the file moves to
// "<name>.1" (replacing an older one) and a new file starts. Lines may come from any thread.
class TraceLog {
 public:
  enum class OpenResult { Opened, NotAbsolute, NotADiskFile, Failed, TimedOut };

  static constexpr ULONGLONG kDefaultSizeLimit = 10ull * 1024 * 1024;
  // An unreachable share may hold CreateFile for many seconds: the program starts without the
  // trace instead.
  static constexpr DWORD kOpenBoundMs = 500;
  // Another copy that holds the lock for longer than this (a hung share, a stopped process)
  // costs the writer this once: it then writes without the lock for the rest of the run.
  static constexpr DWORD kLockBoundMs = 200;
  // Lines waiting for the writer; a load of 255 presets writes about a thousand.
  static constexpr size_t kQueueLines = 4096;
  // A move to "<name>.1" that failed (another copy still has that file open) is tried again
  // after this long; the lines go on into the file meanwhile.
  static constexpr DWORD kRotationRetryMs = 10000;
  // How long the end of the run waits for the writer to write what is queued.
  static constexpr DWORD kCloseBoundMs = 2000;

  struct Limits {
    ULONGLONG sizeLimit = kDefaultSizeLimit;  // 0: never moved aside
    size_t queueLines = kQueueLines;
    DWORD lockBoundMs = kLockBoundMs;
    DWORD rotationRetryMs = kRotationRetryMs;
  };

  TraceLog();
  // Waits (at most kCloseBoundMs) until the queued lines are written.
  ~TraceLog();
  TraceLog(const TraceLog&) = delete;
  TraceLog& operator=(const TraceLog&) = delete;

  // Opens (or creates) the file (path in UTF-8) for appending and starts the writer; anything
  // but Opened leaves the trace off. The path must be absolute (a drive or a share) and name a
  // disk file: pipes and devices are refused by their name, before any open.
  OpenResult Open(const std::string& path);
  OpenResult Open(const std::string& path, ULONGLONG sizeLimit);
  OpenResult Open(const std::string& path, const Limits& limits, DWORD openBoundMs = kOpenBoundMs);
  bool IsOpen() const { return static_cast<bool>(m_writer); }
  // Why the trace is off after Open, as words that follow the file's name.
  static const char* Describe(OpenResult result);

  // One line, stamped with the time, process and thread; queued for the writer.
  void Write(std::string_view text);
  // One line: what, then the bytes as hex and readable text.
  void WriteBytes(std::string_view what, const void* data, size_t length);

  // Waits at most boundMs until every line queued so far is in the file. False when the writer
  // is still busy (a hung share): a way out that must not wait goes on without it.
  bool Flush(DWORD boundMs);

 private:
  class Writer;

  std::shared_ptr<Writer> m_writer;  // shared with the writer thread, which may outlive us
};

}  // namespace platform
