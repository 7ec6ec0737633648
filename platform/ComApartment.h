// ComApartment: the calling thread in a single-threaded COM apartment for the owner's lifetime.
#pragma once
#include <objbase.h>

namespace platform {

// Enters the apartment on construction and leaves it on destruction, on the same thread. A thread
// that is already in an apartment of its own kind stays in it; one already in the multithreaded
// apartment is left as it is, and IsEntered says false. COM's two functions come from the caller,
// who may have loaded ole32 only when it was needed.
class ComApartment {
 public:
  ComApartment(decltype(&::CoInitializeEx) enter, decltype(&::CoUninitialize) leave)
      : m_leave(leave), m_entered(enter && leave && SUCCEEDED(enter(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~ComApartment() {
    if (m_entered) m_leave();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

  bool IsEntered() const { return m_entered; }

 private:
  decltype(&::CoUninitialize) m_leave;
  bool m_entered;
};

}  // namespace platform
