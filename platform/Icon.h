// Owner of an icon loaded at a chosen size: destroyed once, by the destructor.
#pragma once
#include <windows.h>

namespace platform {

class Icon {
 public:
  Icon() = default;
  ~Icon() { reset(); }

  Icon(const Icon&) = delete;
  Icon& operator=(const Icon&) = delete;
  Icon(Icon&& other) noexcept : icon_(other.release()) {}
  Icon& operator=(Icon&& other) noexcept;

  // The program's icon resource at size x size pixels: the image of that size when the
  // resource has one, else the nearest, scaled. False when it cannot be loaded.
  bool LoadOfSize(UINT iconId, int size);

  HICON get() const { return icon_; }
  explicit operator bool() const { return icon_ != nullptr; }

  HICON release();
  void reset(HICON icon = nullptr);

 private:
  HICON icon_ = nullptr;
};

}  // namespace platform
