// ConsoleLine: the one writer of standard error, which knows whether a line stands open there.
#include "cmd/ConsoleLine.h"

#include "cmd/ConsoleText.h"
#include "cmd/PresetOutput.h"

bool ConsoleLine::IsConsole() const { return m_stream.IsConsole(); }

void ConsoleLine::ShowProgress(const std::string& text) {
  platform::SlimLockHold hold(m_lock);
  const size_t width = DisplayWidth(text);
  // A shorter text than the last one would leave the end of the last one standing.
  const size_t pad = m_open == Open::Progress && m_nProgressWidth > width ? m_nProgressWidth - width : 0;
  m_stream.WriteUtf8("\r" + text + std::string(pad, ' '));
  m_open = Open::Progress;
  m_nProgressWidth = width + pad;
}

void ConsoleLine::ClearProgress() {
  platform::SlimLockHold hold(m_lock);
  if (m_open != Open::Progress) return;
  m_stream.WriteUtf8("\r" + std::string(m_nProgressWidth, ' ') + "\r");
  m_open = Open::Nothing;
  m_nProgressWidth = 0;
}

void ConsoleLine::Ask(const std::string& question) {
  platform::SlimLockHold hold(m_lock);
  if (m_open != Open::Nothing) m_stream.WriteUtf8("\r\n");
  m_stream.WriteUtf8(question);
  m_open = Open::Question;
}

void ConsoleLine::Answered() {
  platform::SlimLockHold hold(m_lock);
  if (m_open == Open::Question) m_open = Open::Nothing;
}

void ConsoleLine::WriteLine(std::string_view text) {
  platform::SlimLockHold hold(m_lock);
  if (m_open != Open::Nothing) m_stream.WriteUtf8("\r\n");
  m_open = Open::Nothing;
  m_nProgressWidth = 0;
  m_stream.WriteUtf8(text);
}
