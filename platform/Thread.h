// Owner of one thread: starts it on a function, tells whether it runs, waits for it.
#pragma once
#include <windows.h>

#include <atomic>
#include <functional>
#include <thread>

namespace platform {

// The thread is a thread of the C++ runtime (std::thread): its thread-local objects are
// destroyed on the thread itself as its function returns, not later as the system detaches the
// thread under the loader lock, where a destructor must not call into libraries that start or
// wait for threads of their own (the printer maker's channel library may).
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

  bool IsStarted() const { return thread_.joinable(); }
  // The system's handle of the thread, owned by this object; null when none was started.
  HANDLE get() const;
  DWORD GetId() const;
  // True when the wait ended because the thread ended (at once when there is no thread).
  bool Wait(DWORD timeout = INFINITE) const;
  // The body's result once the thread has ended; STILL_ACTIVE while it runs.
  DWORD GetExitCode() const;

 private:
  void Run();

  Body body_;
  std::thread thread_;
  std::atomic<DWORD> exitCode_{STILL_ACTIVE};
};

}  // namespace platform
