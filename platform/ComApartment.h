// ComApartment: the calling thread in a single-threaded COM apartment for the owner's lifetime.
#pragma once
#include <objbase.h>

namespace platform {

// Enters the apartment on construction and leaves it on destruction, on the same thread. A thread
// that is already in an apartment of its own kind stays in it; one already in the multithreaded
// apartment is left as it is, and IsEntered says false.
class ComApartment {
 public:
  ComApartment() : m_entered(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~ComApartment() {
    if (m_entered) ::CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

  bool IsEntered() const { return m_entered; }

 private:
  bool m_entered;
};

}  // namespace platform
