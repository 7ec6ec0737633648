// Owner of one thread: starts it on a function, tells whether it runs, waits for it.
#include "platform/Thread.h"

#include <errno.h>
#include <process.h>

namespace platform {

Thread::~Thread() { Wait(); }

DWORD Thread::Start(Body body) {
  if (handle_) return ERROR_ALREADY_EXISTS;
  body_ = std::move(body);
  unsigned id = 0;
  // The C runtime's thread start, so that the body may use every part of the runtime.
  uintptr_t h = ::_beginthreadex(nullptr, 0, &Thread::Entry, this, 0, &id);
  if (h == 0) {
    DWORD error = ::GetLastError();
    return error ? error : ERROR_NOT_ENOUGH_MEMORY;
  }
  handle_.reset(reinterpret_cast<HANDLE>(h));
  id_ = id;
  return 0;
}

bool Thread::Wait(DWORD timeout) const {
  if (!handle_) return true;
  return ::WaitForSingleObject(handle_.get(), timeout) == WAIT_OBJECT_0;
}

DWORD Thread::GetExitCode() const {
  DWORD code = 0;
  if (!handle_ || !::GetExitCodeThread(handle_.get(), &code)) return 0;
  return code;
}

unsigned __stdcall Thread::Entry(void* self) {
  try {
    return static_cast<unsigned>(static_cast<Thread*>(self)->body_());
  } catch (...) {
    // Nothing can catch it above this frame; end the thread with a failure code instead.
    return ERROR_INTERNAL_ERROR;
  }
}

}  // namespace platform
