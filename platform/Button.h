// Push button of a dialog: small functions over its window, no state of its own.
#pragma once
#include <windows.h>

namespace platform {

class Button {
 public:
  explicit Button(HWND hwnd = nullptr) : hwnd_(hwnd) {}
  void Attach(HWND hwnd) { hwnd_ = hwnd; }
  HWND GetSafeHwnd() const { return hwnd_; }

  void Enable(bool enable) const;
  bool IsEnabled() const;

 private:
  HWND hwnd_;
};

}  // namespace platform
