// Push button of a dialog: small functions over its window, no state of its own.
#pragma once
#include <windows.h>

namespace platform {

class Button {
 public:
  explicit Button(HWND hwnd = nullptr) : m_hwnd(hwnd) {}
  void Attach(HWND hwnd) { m_hwnd = hwnd; }
  HWND GetHwnd() const { return m_hwnd; }

  void Enable(bool enable) const;
  bool IsEnabled() const;

 private:
  HWND m_hwnd;
};

}  // namespace platform
