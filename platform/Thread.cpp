// Owner of one thread: starts it on a function, tells whether it runs, waits for it.
#include "platform/Thread.h"

#include <pthread.h>

#include <system_error>

namespace platform {

Thread::~Thread() {
  if (thread_.joinable()) thread_.join();
}

DWORD Thread::Start(Body body) {
  if (thread_.joinable()) return ERROR_ALREADY_EXISTS;
  body_ = std::move(body);
  try {
    thread_ = std::thread(&Thread::Run, this);
  } catch (const std::system_error&) {
    DWORD error = ::GetLastError();
    return error ? error : ERROR_NOT_ENOUGH_MEMORY;
  }
  return 0;
}

HANDLE Thread::get() const {
  // The runtime's thread keeps its system handle until it is joined.
  return thread_.joinable() ? ::pthread_gethandle(const_cast<std::thread&>(thread_).native_handle()) : nullptr;
}

DWORD Thread::GetId() const {
  HANDLE handle = get();
  return handle ? ::GetThreadId(handle) : 0;
}

bool Thread::Wait(DWORD timeout) const {
  HANDLE handle = get();
  if (!handle) return true;
  return ::WaitForSingleObject(handle, timeout) == WAIT_OBJECT_0;
}

DWORD Thread::GetExitCode() const {
  if (!thread_.joinable()) return 0;
  return Wait(0) ? exitCode_.load() : STILL_ACTIVE;
}

void Thread::Run() {
  DWORD code = ERROR_INTERNAL_ERROR;
  try {
    code = body_();
  } catch (...) {
    // Nothing can catch it above this frame; end the thread with a failure code instead.
  }
  exitCode_ = code;
}

}  // namespace platform
