// A Win32 mutex, named or unnamed, and a scoped lock for it.
#pragma once
#include <windows.h>
#include "platform/Handle.h"

namespace platform {

class Mutex {
 public:
  Mutex() = default;

  // Creates the mutex, not initially owned, with default security; a named one that exists is
  // opened instead. Returns 0, ERROR_ALREADY_EXISTS when an existing mutex was opened, or the
  // Win32 error of the failure (the object is then not valid).
  DWORD Create(const char* name = nullptr);

  bool IsValid() const { return static_cast<bool>(m_handle); }
  HANDLE get() const { return m_handle.get(); }

  // True when the wait ended with the mutex owned: acquired in the ordinary way, or abandoned by
  // a thread that ended while it held it. An abandoned mutex is owned after the wait all the
  // same, and refusing it would keep it owned by a caller that never gives it back; what the
  // mutex guards must therefore stay readable whatever moment its owner died at.
  bool Lock(DWORD timeout = INFINITE);
  bool Unlock();

 private:
  Handle m_handle;
};

// Holds a mutex for one scope; locked as Mutex::Lock says.
class MutexLock {
 public:
  explicit MutexLock(Mutex& mutex, DWORD timeout = INFINITE);
  ~MutexLock();
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

  bool IsLocked() const { return m_locked; }

 private:
  Mutex& m_mutex;
  bool m_locked;
};

}  // namespace platform
