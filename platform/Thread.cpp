// Owner of one thread: starts it on a function, tells whether it runs, waits for it.
#include "platform/Thread.h"

#include <errno.h>
#include <process.h>

#include <memory>

namespace platform {

Thread::~Thread() { Wait(); }

DWORD Thread::Start(Body body) {
  if (m_handle) return ERROR_ALREADY_EXISTS;
  m_body = std::move(body);
  unsigned id = 0;
  // The C runtime's thread start, so that the body may use every part of the runtime.
  uintptr_t h = ::_beginthreadex(nullptr, 0, &Thread::Entry, this, 0, &id);
  if (h == 0) {
    DWORD error = ::GetLastError();
    return error ? error : ERROR_NOT_ENOUGH_MEMORY;
  }
  m_handle.reset(reinterpret_cast<HANDLE>(h));
  m_id = id;
  return 0;
}

DWORD Thread::StartDetached(Body body) {
  auto owned = std::make_unique<Body>(std::move(body));
  const uintptr_t h = ::_beginthreadex(nullptr, 0, &Thread::DetachedEntry, owned.get(), 0, nullptr);
  if (h == 0) {
    DWORD error = ::GetLastError();
    return error ? error : ERROR_NOT_ENOUGH_MEMORY;
  }
  owned.release();  // the thread's now
  Handle thread(reinterpret_cast<HANDLE>(h));
  return 0;
}

bool Thread::Wait(DWORD timeout) const {
  if (!m_handle) return true;
  return ::WaitForSingleObject(m_handle.get(), timeout) == WAIT_OBJECT_0;
}

DWORD Thread::GetExitCode() const {
  DWORD code = 0;
  if (!m_handle || !::GetExitCodeThread(m_handle.get(), &code)) return 0;
  return code;
}

unsigned __stdcall Thread::DetachedEntry(void* body) {
  const std::unique_ptr<Body> run(static_cast<Body*>(body));
  try {
    return static_cast<unsigned>((*run)());
  } catch (...) {
    return ERROR_INTERNAL_ERROR;
  }
}

unsigned __stdcall Thread::Entry(void* self) {
  try {
    return static_cast<unsigned>(static_cast<Thread*>(self)->m_body());
  } catch (...) {
    // Nothing can catch it above this frame; end the thread with a failure code instead.
    return ERROR_INTERNAL_ERROR;
  }
}

namespace {

// An exception out of the body ends the process through std::terminate, as on a std::thread.
unsigned __stdcall DetachedEntry(void* body) noexcept {
  std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(body));
  (*owned)();
  return 0;
}

}  // namespace

DWORD StartDetached(std::function<void()> body) {
  auto owned = std::make_unique<std::function<void()>>(std::move(body));
  uintptr_t h = ::_beginthreadex(nullptr, 0, &DetachedEntry, owned.get(), 0, nullptr);
  if (h == 0) {
    DWORD error = ::GetLastError();
    return error ? error : ERROR_NOT_ENOUGH_MEMORY;
  }
  owned.release();  // the thread's now
  ::CloseHandle(reinterpret_cast<HANDLE>(h));
  return 0;
}

}  // namespace platform
