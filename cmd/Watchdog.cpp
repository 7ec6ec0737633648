// Watchdog: calls a function on a thread of its own when a run has not ended in time.
#include "cmd/Watchdog.h"

Watchdog::~Watchdog() { Stop(); }

bool Watchdog::Start(DWORD ms, std::function<void()> onExpiry) {
  m_stopped.reset(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
  if (!m_stopped) return false;
  return m_thread.Start([this, ms, onExpiry] {
    if (!WaitForStop(ms)) onExpiry();
    return DWORD{0};
  }) == 0;
}

void Watchdog::Stop() {
  if (m_stopped) ::SetEvent(m_stopped.get());
  m_thread.Wait();
}

bool Watchdog::WaitForStop(DWORD ms) const { return ::WaitForSingleObject(m_stopped.get(), ms) == WAIT_OBJECT_0; }
