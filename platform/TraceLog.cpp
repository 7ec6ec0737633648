// TraceLog: the support trace, appended to a file that other copies may be writing at once.
#include "platform/TraceLog.h"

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

}  // namespace

bool TraceLog::Open(const std::string& path) {
  m_file.reset(::CreateFileW(Wide(path).c_str(), FILE_APPEND_DATA | GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  return IsOpen();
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

void TraceLog::Append(const std::string& line) {
  std::lock_guard<std::mutex> turn(m_order);
  OVERLAPPED range = {};
  range.OffsetHigh = kLockOffsetHigh;
  // Without the lock the line is still written: the append alone rarely interleaves, and a
  // missing line would hide more than a rare split one.
  const bool locked = ::LockFileEx(m_file.get(), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &range) != FALSE;
  DWORD written = 0;
  ::WriteFile(m_file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  if (locked) ::UnlockFileEx(m_file.get(), 0, 1, 0, &range);
}

}  // namespace platform
