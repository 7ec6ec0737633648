// A Win32 mutex, named or unnamed, and a scoped lock for it.
#include "platform/Mutex.h"

namespace platform {

DWORD Mutex::Create(const char* name) {
  handle_.reset(::CreateMutexA(nullptr, FALSE, name));
  DWORD error = ::GetLastError();
  if (!handle_) return error ? error : ERROR_INVALID_HANDLE;
  return error == ERROR_ALREADY_EXISTS ? ERROR_ALREADY_EXISTS : 0;
}

bool Mutex::Lock(DWORD timeout) {
  if (!handle_) return false;
  return ::WaitForSingleObject(handle_.get(), timeout) == WAIT_OBJECT_0;
}

bool Mutex::Unlock() {
  return handle_ && ::ReleaseMutex(handle_.get()) != FALSE;
}

MutexLock::MutexLock(Mutex& mutex, DWORD timeout) : mutex_(mutex) {
  DWORD result = mutex_.IsValid() ? ::WaitForSingleObject(mutex_.get(), timeout) : WAIT_FAILED;
  locked_ = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

MutexLock::~MutexLock() {
  if (locked_) mutex_.Unlock();
}

}  // namespace platform
