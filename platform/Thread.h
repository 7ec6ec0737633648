// Owner of one thread: starts it on a function, tells whether it runs, waits for it.
#pragma once
#include <windows.h>
#include <functional>
#include "platform/Handle.h"

namespace platform {

class Thread {
 public:
  using Body = std::function<DWORD()>;

  Thread() = default;
  // Waits for a thread still running: its body may use objects that die with the owner.
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts body on a new thread (default stack and security). Returns 0, or the Win32 error
  // when the system refuses; the object then holds no thread. One start per object.
  DWORD Start(Body body);
  // Starts body on a thread that nobody waits for: it may outlive every object but what body
  // owns, and ends with the process at the latest (a call that may never return). 0 or the error.
  static DWORD StartDetached(Body body);

  bool IsStarted() const { return static_cast<bool>(m_handle); }
  HANDLE get() const { return m_handle.get(); }
  DWORD GetId() const { return m_id; }
  // True when the wait ended because the thread ended (at once when there is no thread).
  bool Wait(DWORD timeout = INFINITE) const;
  // The body's result once the thread has ended; STILL_ACTIVE while it runs.
  DWORD GetExitCode() const;

 private:
  static unsigned __stdcall Entry(void* self);
  static unsigned __stdcall DetachedEntry(void* body);

  Body m_body;
  Handle m_handle;
  DWORD m_id = 0;
};

// Starts body on a thread that nobody waits for: it ends with its body, or with the process.
// Returns 0, or the Win32 error when the system refuses (body then never runs).
DWORD StartDetached(std::function<void()> body);

}  // namespace platform
