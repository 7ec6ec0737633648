// TraceLog: the support trace, appended to a file that other copies may be writing at once.
#include "platform/TraceLog.h"

#include <deque>
#include <memory>
#include <utility>

#include "platform/FilePath.h"
#include "platform/Handle.h"
#include "platform/SlimLock.h"
#include "platform/Thread.h"
#include "platform/TraceText.h"
#include "platform/Unicode.h"

namespace platform {

namespace {

// The lock covers one byte at 2^62: no trace gets there, so readers of the file are never
// blocked by it, and every writer takes the same range.
constexpr DWORD kLockOffsetHigh = 0x40000000;

trace::Stamp Now() {
  SYSTEMTIME time;
  ::GetLocalTime(&time);
  return trace::Stamp{time.wYear,
                      time.wMonth,
                      time.wDay,
                      time.wHour,
                      time.wMinute,
                      time.wSecond,
                      time.wMilliseconds,
                      ::GetCurrentProcessId(),
                      ::GetCurrentThreadId()};
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// A drive's path ("C:\...") or a share's ("\\server\share\..."), never relative to a current
// folder that nobody chose.
bool IsAbsoluteFilePath(const std::string& path) {
  if (path.size() >= 3 && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') && path[1] == ':' &&
      IsSeparator(path[2])) {
    return true;
  }
  return path.size() >= 5 && IsSeparator(path[0]) && IsSeparator(path[1]) && !IsSeparator(path[2]);
}

// The device namespaces ("\\.\NUL", "\\?\..."): no trace file lives there.
bool IsDevicePath(const std::string& path) {
  return path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) && (path[2] == '.' || path[2] == '?') &&
         IsSeparator(path[3]);
}

HANDLE OpenForAppend(const std::string& path) {
  return ::CreateFileW(Wide(path).c_str(), FILE_APPEND_DATA | GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL | kNoImpersonation, nullptr);
}

// One open on a thread of its own, so that the caller can stop waiting for it. Whoever comes
// last (the caller, or an open that returns after the caller gave up) closes what is left.
struct PendingOpen {
  SlimLock lock;
  Condition done;
  bool finished = false;
  bool abandoned = false;
  Handle handle;
};

Handle OpenWithBound(const std::string& path, DWORD boundMs, bool& timedOut) {
  auto pending = std::make_shared<PendingOpen>();
  const DWORD started = StartDetached([pending, path] {
    Handle handle(OpenForAppend(path));
    SlimLockHold hold(pending->lock);
    if (pending->abandoned) return;  // closed here: nobody waits for it any more
    pending->handle = std::move(handle);
    pending->finished = true;
    pending->done.WakeAll();
  });
  // No thread to spare: open on the caller's, unbounded.
  if (started != 0) return Handle(OpenForAppend(path));
  SlimLockHold hold(pending->lock);
  timedOut = !pending->done.Wait(pending->lock, boundMs, [&] { return pending->finished; });
  if (timedOut) pending->abandoned = true;
  return std::move(pending->handle);
}

bool SameFile(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION x;
  BY_HANDLE_FILE_INFORMATION y;
  return ::GetFileInformationByHandle(a, &x) && ::GetFileInformationByHandle(b, &y) &&
         x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
         x.nFileIndexLow == y.nFileIndexLow;
}

std::string DroppedNotice(size_t count) {
  return trace::FormatLine(Now(),
                           std::to_string(count) + " lines of the trace were dropped: its writer could not keep up");
}

}  // namespace

// The queue between the callers and the writer thread, and the file that only the writer
// thread touches. Shared by the TraceLog and the thread: a writer held up by a hung share may
// outlive the TraceLog and ends with the process.
class TraceLog::Writer {
 public:
  Writer(std::string path, Handle file, const Limits& limits)
      : m_strPath(std::move(path)), m_limits(limits), m_file(std::move(file)) {}

  // Queues a whole line; false when it was dropped (queue full, or the trace is closing).
  bool Push(std::string line) {
    SlimLockHold hold(m_lock);
    if (m_bStopping) return false;
    if (m_queue.size() >= m_limits.queueLines) {
      ++m_nDropped;
      return false;
    }
    // The count stands where the lines are missing.
    if (m_nDropped > 0) m_queue.push_back(DroppedNotice(std::exchange(m_nDropped, 0)));
    m_queue.push_back(std::move(line));
    m_wake.WakeOne();
    return true;
  }

  bool WaitUntilWritten(DWORD boundMs) {
    SlimLockHold hold(m_lock);
    return m_idle.Wait(m_lock, boundMs, [&] { return m_bEnded || (m_queue.empty() && !m_bWriting); });
  }

  // No more lines: the thread writes what is queued and ends.
  bool Stop(DWORD boundMs) {
    SlimLockHold hold(m_lock);
    m_bStopping = true;
    m_wake.WakeOne();
    return m_idle.Wait(m_lock, boundMs, [&] { return m_bEnded; });
  }

  // The writer thread's body.
  void Run() {
    for (;;) {
      std::string line;
      {
        SlimLockHold hold(m_lock);
        m_wake.Wait(m_lock, INFINITE, [&] { return !m_queue.empty() || m_bStopping; });
        if (m_queue.empty()) {
          if (m_nDropped > 0) line = DroppedNotice(std::exchange(m_nDropped, 0));
          if (line.empty()) {
            m_bEnded = true;
            m_idle.WakeAll();
            return;
          }
        } else {
          line = std::move(m_queue.front());
          m_queue.pop_front();
        }
        m_bWriting = true;
      }
      Append(line);
      SlimLockHold hold(m_lock);
      m_bWriting = false;
      if (m_queue.empty()) m_idle.WakeAll();
    }
  }

 private:
  void Append(const std::string& line);
  // The lock of this run's file, waited for at most once in the run: after one time-out the
  // lines go out without it (a line written unlocked rarely mixes with another copy's; a line
  // not written would hide more).
  bool TakeLock(OVERLAPPED& range);
  bool LockWithBound(OVERLAPPED& range) const;
  // Under the lock of a file past the size limit: moves it aside and starts a new one, or
  // follows another copy that has done so already. 0, or the system's error.
  DWORD Rotate();
  void WriteRaw(const std::string& line) const {
    DWORD written = 0;
    ::WriteFile(m_file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  }

  SlimLock m_lock;
  Condition m_wake;  // lines or the stop for the thread
  Condition m_idle;  // everything written, or the thread ended
  std::deque<std::string> m_queue;
  size_t m_nDropped = 0;
  bool m_bWriting = false;
  bool m_bStopping = false;
  bool m_bEnded = false;

  // The writer thread's alone.
  const std::string m_strPath;
  const Limits m_limits;
  Handle m_file;
  bool m_bLockGivenUp = false;
  ULONGLONG m_nNextRotation = 0;  // tick count before which no move is tried
};

bool TraceLog::Writer::LockWithBound(OVERLAPPED& range) const {
  range = OVERLAPPED();
  range.OffsetHigh = kLockOffsetHigh;
  const ULONGLONG deadline = ::GetTickCount64() + m_limits.lockBoundMs;
  for (DWORD pause = 1;; pause = pause < 16 ? pause * 2 : 16) {
    if (::LockFileEx(m_file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &range)) return true;
    if (::GetLastError() != ERROR_LOCK_VIOLATION || ::GetTickCount64() >= deadline) return false;
    ::Sleep(pause);
  }
}

bool TraceLog::Writer::TakeLock(OVERLAPPED& range) {
  if (m_bLockGivenUp) return false;
  if (LockWithBound(range)) return true;
  m_bLockGivenUp = true;
  WriteRaw(trace::FormatLine(Now(), "the trace's lock was not had within " + std::to_string(m_limits.lockBoundMs) +
                                        " ms (another copy holds it): this run writes its lines without the lock and "
                                        "does not move the file aside"));
  return false;
}

DWORD TraceLog::Writer::Rotate() {
  // The name may already stand for a newer file that another copy started.
  Handle named(::CreateFileW(Wide(m_strPath).c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL | kNoImpersonation, nullptr));
  if (named && SameFile(named.get(), m_file.get())) {
    named.reset();
    if (!::MoveFileExW(Wide(m_strPath).c_str(), Wide(m_strPath + ".1").c_str(), MOVEFILE_REPLACE_EXISTING)) {
      return ::GetLastError();
    }
  }
  Handle next(OpenForAppend(m_strPath));
  if (!next) return ::GetLastError();
  if (::GetFileType(next.get()) != FILE_TYPE_DISK) return ERROR_BAD_FILE_TYPE;
  m_file = std::move(next);  // closing the old handle gives up its lock
  return 0;
}

void TraceLog::Writer::Append(const std::string& line) {
  OVERLAPPED range;
  // Only a copy that holds the lock moves the file aside, so that two copies never both do.
  bool locked = TakeLock(range);
  LARGE_INTEGER size;
  if (locked && m_limits.sizeLimit > 0 && ::GetTickCount64() >= m_nNextRotation &&
      ::GetFileSizeEx(m_file.get(), &size) && size.QuadPart > 0 &&
      static_cast<ULONGLONG>(size.QuadPart) + line.size() > m_limits.sizeLimit) {
    if (const DWORD error = Rotate()) {
      m_nNextRotation = ::GetTickCount64() + m_limits.rotationRetryMs;
      WriteRaw(trace::FormatLine(Now(), "the trace could not be moved to \"" + m_strPath + ".1\" (system error " +
                                            std::to_string(error) +
                                            "): it goes on in this file, and the move is "
                                            "tried again in " +
                                            std::to_string(m_limits.rotationRetryMs / 1000) + " s"));
    } else {
      locked = TakeLock(range);
    }
  }
  WriteRaw(line);
  if (locked) ::UnlockFileEx(m_file.get(), 0, 1, 0, &range);
}

TraceLog::TraceLog() = default;

TraceLog::~TraceLog() {
  if (m_writer) m_writer->Stop(kCloseBoundMs);
}

TraceLog::OpenResult TraceLog::Open(const std::string& path) { return Open(path, Limits()); }

TraceLog::OpenResult TraceLog::Open(const std::string& path, ULONGLONG sizeLimit) {
  Limits limits;
  limits.sizeLimit = sizeLimit;
  return Open(path, limits);
}

TraceLog::OpenResult TraceLog::Open(const std::string& path, const Limits& limits, DWORD openBoundMs) {
  if (m_writer) m_writer->Stop(kCloseBoundMs);
  m_writer.reset();
  // A pipe or a device could block a write or hand the lines to whoever listens there, and an
  // open would already connect to it.
  if (IsDevicePath(path) || NamesPipeOrMailslot(path)) return OpenResult::NotADiskFile;
  if (!IsAbsoluteFilePath(path)) return OpenResult::NotAbsolute;
  bool timedOut = false;
  Handle file = OpenWithBound(path, openBoundMs, timedOut);
  if (timedOut) return OpenResult::TimedOut;
  if (!file) return OpenResult::Failed;
  if (::GetFileType(file.get()) != FILE_TYPE_DISK) return OpenResult::NotADiskFile;
  auto writer = std::make_shared<Writer>(path, std::move(file), limits);
  if (StartDetached([writer] { writer->Run(); }) != 0) return OpenResult::Failed;  // no thread to write with
  m_writer = std::move(writer);
  return OpenResult::Opened;
}

const char* TraceLog::Describe(OpenResult result) {
  switch (result) {
    case OpenResult::Opened:
      return "is open";
    case OpenResult::NotAbsolute:
      return "is not a full path (a drive or a share)";
    case OpenResult::NotADiskFile:
      return "is not a disk file";
    case OpenResult::Failed:
      return "cannot be opened";
    case OpenResult::TimedOut:
      return "did not open in time";
  }
  return "cannot be opened";
}

void TraceLog::Write(std::string_view text) {
  if (!m_writer) return;
  m_writer->Push(trace::FormatLine(Now(), text));
}

void TraceLog::WriteBytes(std::string_view what, const void* data, size_t length) {
  if (!m_writer) return;
  std::string text(what);
  text += ' ';
  text += trace::DescribeBytes(static_cast<const unsigned char*>(data), data ? length : 0);
  m_writer->Push(trace::FormatLine(Now(), text));
}

bool TraceLog::Flush(DWORD boundMs) { return !m_writer || m_writer->WaitUntilWritten(boundMs); }

}  // namespace platform
