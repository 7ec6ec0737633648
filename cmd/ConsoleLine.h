// ConsoleLine: the one writer of standard error, which knows whether a line stands open there.
#pragma once
#include <string>
#include <string_view>

#include "platform/SlimLock.h"

namespace console {
class OutputStream;
}

// The progress line and the [y/N] question stand open on standard error; a line written from
// any thread meanwhile (a failure, the time-out's line) would land inside them. Every write to
// standard error goes through here, so that a whole line first ends the open one.
class ConsoleLine {
 public:
  explicit ConsoleLine(const console::OutputStream& stream) : m_stream(stream) {}
  ConsoleLine(const ConsoleLine&) = delete;
  ConsoleLine& operator=(const ConsoleLine&) = delete;

  bool IsConsole() const;
  // Shows text as the progress line, in place of the one shown before.
  void ShowProgress(const std::string& text);
  // Erases the progress line; the next text starts at the line's beginning.
  void ClearProgress();
  // Writes the question, which stands open until Answered.
  void Ask(const std::string& question);
  // The answer's Enter has ended the question's line.
  void Answered();
  // Writes text that ends with its line end, after ending a progress line or question that
  // stands open: a progress line stays as it was, on a line of its own.
  void WriteLine(std::string_view text);

 private:
  enum class Open { Nothing, Progress, Question };

  const console::OutputStream& m_stream;
  platform::SlimLock m_lock;
  Open m_open = Open::Nothing;
  size_t m_nProgressWidth = 0;  // display width of the progress line shown
};
