// A Win32 mutex, named or unnamed, and a scoped lock for it.
#include "platform/Mutex.h"

namespace platform {

DWORD Mutex::Create(const char* name) {
  m_handle.reset(::CreateMutexA(nullptr, FALSE, name));
  DWORD error = ::GetLastError();
  if (!m_handle) return error ? error : ERROR_INVALID_HANDLE;
  return error == ERROR_ALREADY_EXISTS ? ERROR_ALREADY_EXISTS : 0;
}

bool Mutex::Lock(DWORD timeout) {
  if (!m_handle) return false;
  return ::WaitForSingleObject(m_handle.get(), timeout) == WAIT_OBJECT_0;
}

bool Mutex::Unlock() { return m_handle && ::ReleaseMutex(m_handle.get()) != FALSE; }

MutexLock::MutexLock(Mutex& mutex, DWORD timeout) : m_mutex(mutex) {
  DWORD result = m_mutex.IsValid() ? ::WaitForSingleObject(m_mutex.get(), timeout) : WAIT_FAILED;
  m_locked = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

MutexLock::~MutexLock() {
  if (m_locked) m_mutex.Unlock();
}

}  // namespace platform
