// TraceLog: the support trace, appended to a file that other copies may be writing at once.
#include "platform/TraceLog.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <thread>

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

// The device namespaces ("\\.\pipe\x", "\\?\..."): opening a pipe there would already
// connect to whoever serves it.
bool IsDevicePath(const std::string& path) {
  return path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) && (path[2] == '.' || path[2] == '?') &&
         IsSeparator(path[3]);
}

HANDLE OpenForAppend(const std::string& path) {
  return ::CreateFileW(Wide(path).c_str(), FILE_APPEND_DATA | GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// One open on a thread of its own, so that the caller can stop waiting for it. Whoever comes
// last (the caller, or an open that returns after the caller gave up) closes what is left.
struct PendingOpen {
  std::mutex lock;
  std::condition_variable done;
  bool finished = false;
  bool abandoned = false;
  HANDLE handle = INVALID_HANDLE_VALUE;
};

HANDLE OpenWithBound(const std::string& path, DWORD boundMs, bool& timedOut) {
  auto pending = std::make_shared<PendingOpen>();
  try {
    std::thread([pending, path] {
      HANDLE handle = OpenForAppend(path);
      std::lock_guard<std::mutex> hold(pending->lock);
      if (pending->abandoned) {
        if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
        return;
      }
      pending->handle = handle;
      pending->finished = true;
      pending->done.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    return OpenForAppend(path);  // no thread to spare: open on the caller's, unbounded
  }
  std::unique_lock<std::mutex> hold(pending->lock);
  timedOut = !pending->done.wait_for(hold, std::chrono::milliseconds(boundMs), [&] { return pending->finished; });
  if (timedOut) pending->abandoned = true;
  return pending->handle;
}

bool SameFile(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION x;
  BY_HANDLE_FILE_INFORMATION y;
  return ::GetFileInformationByHandle(a, &x) && ::GetFileInformationByHandle(b, &y) &&
         x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
         x.nFileIndexLow == y.nFileIndexLow;
}

}  // namespace

TraceLog::OpenResult TraceLog::Open(const std::string& path, ULONGLONG sizeLimit, DWORD openBoundMs) {
  m_file.reset();
  if (IsDevicePath(path)) return OpenResult::NotADiskFile;
  if (!IsAbsoluteFilePath(path)) return OpenResult::NotAbsolute;
  bool timedOut = false;
  Handle file(OpenWithBound(path, openBoundMs, timedOut));
  if (timedOut) return OpenResult::TimedOut;
  if (!file) return OpenResult::Failed;
  // A device or a pipe could block a write, or hand the lines to whoever listens there.
  if (::GetFileType(file.get()) != FILE_TYPE_DISK) return OpenResult::NotADiskFile;
  m_strPath = path;
  m_nSizeLimit = sizeLimit;
  m_file = std::move(file);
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
  if (!IsOpen()) return;
  Append(trace::FormatLine(Now(), text));
}

void TraceLog::WriteBytes(std::string_view what, const void* data, size_t length) {
  if (!IsOpen()) return;
  std::string text(what);
  text += ' ';
  text += trace::DescribeBytes(static_cast<const unsigned char*>(data), data ? length : 0);
  Append(trace::FormatLine(Now(), text));
}

bool TraceLog::LockWithBound(OVERLAPPED& range) const {
  range = OVERLAPPED();
  range.OffsetHigh = kLockOffsetHigh;
  const ULONGLONG deadline = ::GetTickCount64() + kLockBoundMs;
  for (DWORD pause = 1;; pause = pause < 16 ? pause * 2 : 16) {
    if (::LockFileEx(m_file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &range)) return true;
    if (::GetLastError() != ERROR_LOCK_VIOLATION || ::GetTickCount64() >= deadline) return false;
    ::Sleep(pause);
  }
}

void TraceLog::Rotate() {
  // The name may already stand for a newer file that another copy started.
  Handle named(::CreateFileW(Wide(m_strPath).c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  if (named && SameFile(named.get(), m_file.get())) {
    named.reset();
    if (!::MoveFileExW(Wide(m_strPath).c_str(), Wide(m_strPath + ".1").c_str(), MOVEFILE_REPLACE_EXISTING)) return;
  }
  Handle next(OpenForAppend(m_strPath));
  if (next && ::GetFileType(next.get()) == FILE_TYPE_DISK) m_file = std::move(next);
}

void TraceLog::Append(const std::string& line) {
  std::lock_guard<std::mutex> turn(m_order);
  OVERLAPPED range;
  // Without the lock the line is still written: the append alone rarely interleaves, and a
  // missing line would hide more than a rare split one. Only a copy that holds the lock moves
  // the file aside, so that two copies never both do.
  bool locked = LockWithBound(range);
  LARGE_INTEGER size;
  if (locked && m_nSizeLimit > 0 && ::GetFileSizeEx(m_file.get(), &size) && size.QuadPart > 0 &&
      static_cast<ULONGLONG>(size.QuadPart) + line.size() > m_nSizeLimit) {
    const HANDLE before = m_file.get();
    Rotate();  // a new handle closes the old one, which gives up its lock
    if (m_file.get() != before) locked = LockWithBound(range);
  }
  DWORD written = 0;
  ::WriteFile(m_file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  if (locked) ::UnlockFileEx(m_file.get(), 0, 1, 0, &range);
}

}  // namespace platform
