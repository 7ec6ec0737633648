// Watchdog: calls a function on a thread of its own when a run has not ended in time.
#pragma once
#include <windows.h>

#include <functional>

#include "platform/Handle.h"
#include "platform/Thread.h"

// The bound holds whatever the run's own thread is doing, also inside a library call that never
// returns: the function runs on the watchdog's thread.
class Watchdog {
 public:
  Watchdog() = default;
  // Stops a watchdog still waiting, and waits for its thread.
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  // Calls onExpiry after ms unless Stop comes first. False when no thread could be started.
  bool Start(DWORD ms, std::function<void()> onExpiry);
  // From the run's thread: the run has ended. Returns once onExpiry, if it had begun, returns.
  void Stop();
  // For onExpiry: waits up to ms for Stop; true when it came.
  bool WaitForStop(DWORD ms) const;

 private:
  platform::Handle m_stopped;
  platform::Thread m_thread;
};
