// A slim lock (SRWLOCK) held exclusively, and a condition to wait on under it: the system's own,
// without the C++ runtime's thread library (std::condition_variable brings a POSIX thread layer
// of about 30 KB into each program).
#pragma once
#include <windows.h>

namespace platform {

class SlimLock {
 public:
  SlimLock() = default;
  SlimLock(const SlimLock&) = delete;
  SlimLock& operator=(const SlimLock&) = delete;

  void Lock() { ::AcquireSRWLockExclusive(&m_lock); }
  void Unlock() { ::ReleaseSRWLockExclusive(&m_lock); }
  SRWLOCK* get() { return &m_lock; }

 private:
  SRWLOCK m_lock = SRWLOCK_INIT;
};

// Holds a SlimLock for its scope.
class SlimLockHold {
 public:
  explicit SlimLockHold(SlimLock& lock) : m_lock(lock) { m_lock.Lock(); }
  ~SlimLockHold() { m_lock.Unlock(); }
  SlimLockHold(const SlimLockHold&) = delete;
  SlimLockHold& operator=(const SlimLockHold&) = delete;

 private:
  SlimLock& m_lock;
};

// A condition that threads wait for while they hold a SlimLock.
class Condition {
 public:
  Condition() = default;
  Condition(const Condition&) = delete;
  Condition& operator=(const Condition&) = delete;

  void WakeOne() { ::WakeConditionVariable(&m_condition); }
  void WakeAll() { ::WakeAllConditionVariable(&m_condition); }

  // With lock held: waits until holds() is true or boundMs have passed (INFINITE: no bound).
  // Returns holds()'s last answer; the lock is held again on return.
  template <typename Predicate>
  bool Wait(SlimLock& lock, DWORD boundMs, Predicate holds) {
    const ULONGLONG deadline = ::GetTickCount64() + boundMs;
    while (!holds()) {
      DWORD left = INFINITE;
      if (boundMs != INFINITE) {
        const ULONGLONG now = ::GetTickCount64();
        if (now >= deadline) return false;
        left = static_cast<DWORD>(deadline - now);
      }
      // A wake-up without a change (or a time-out) is asked again above.
      ::SleepConditionVariableSRW(&m_condition, lock.get(), left, 0);
    }
    return true;
  }

 private:
  CONDITION_VARIABLE m_condition = CONDITION_VARIABLE_INIT;
};

}  // namespace platform
