// Owner of one kernel handle: closed once, by the destructor.
#pragma once
#include <windows.h>

namespace platform {

class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE handle) : handle_(IsNone(handle) ? nullptr : handle) {}
  ~Handle() { reset(); }

  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  Handle(Handle&& other) noexcept : handle_(other.release()) {}
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }

  HANDLE get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

  // Gives up ownership without closing.
  HANDLE release() {
    HANDLE h = handle_;
    handle_ = nullptr;
    return h;
  }

  void reset(HANDLE handle = nullptr) {
    if (handle_) ::CloseHandle(handle_);
    handle_ = IsNone(handle) ? nullptr : handle;
  }

 private:
  // Win32 reports "no handle" as null or as INVALID_HANDLE_VALUE, depending on the call.
  static bool IsNone(HANDLE h) { return h == nullptr || h == INVALID_HANDLE_VALUE; }

  HANDLE handle_ = nullptr;
};

}  // namespace platform
