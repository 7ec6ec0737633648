// A Win32 mutex, named or unnamed, and a scoped lock for it.
#include "platform/Mutex.h"

namespace platform {

// Wraps a mutex handle and ties a lock to a scope. Ownership belongs to the locking thread, so the
// same thread must unlock.
DWORD Mutex::Create(const char* name) {
  m_handle.reset(::CreateMutexA(nullptr, FALSE, name));
  DWORD error = ::GetLastError();
  if (!m_handle) return error ? error : ERROR_INVALID_HANDLE;
  // ERROR_ALREADY_EXISTS still comes with a usable handle; it is not a failure.
  return error == ERROR_ALREADY_EXISTS ? ERROR_ALREADY_EXISTS : 0;
}

bool Mutex::Lock(DWORD timeout) {
  if (!m_handle) return false;
  const DWORD result = ::WaitForSingleObject(m_handle.get(), timeout);
  return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

bool Mutex::Unlock() { return m_handle && ::ReleaseMutex(m_handle.get()) != FALSE; }

MutexLock::MutexLock(Mutex& mutex, DWORD timeout) : m_mutex(mutex), m_locked(mutex.Lock(timeout)) {}

MutexLock::~MutexLock() {
  // After a timeout there is nothing to release.
  if (m_locked) m_mutex.Unlock();
}

}  // namespace platform
