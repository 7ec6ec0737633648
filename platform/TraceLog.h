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
// range far past any data, so that no line is ever split by another copy's line. A trace that
// cannot be opened or written stays silent: it never changes what the program does. Lines may
// come from any thread.
class TraceLog {
 public:
  TraceLog() = default;
  TraceLog(const TraceLog&) = delete;
  TraceLog& operator=(const TraceLog&) = delete;

  // Opens (or creates) the file (path in UTF-8) for appending; false when it cannot be, the trace is then off.
  bool Open(const std::string& path);
  bool IsOpen() const { return static_cast<bool>(m_file); }

  // One line, stamped with the time, process and thread.
  void Write(std::string_view text);
  // One line: what, then the bytes as hex and readable text.
  void WriteBytes(std::string_view what, const void* data, size_t length);

 private:
  void Append(const std::string& line);

  Handle m_file;
  std::mutex m_order;  // keeps this process's threads from taking turns inside one lock
};

}  // namespace platform
