// WindowSubclass: a handler that sees a window's messages before the window's own procedure.
#pragma once
#include <windows.h>

#include <functional>

namespace platform {

// Installed by Attach and removed by Detach, by the destructor, or when the window is destroyed
// (WM_NCDESTROY), whichever comes first. The handler answers true with a result for a message
// it has handled; every other message goes on to the window's procedure.
class WindowSubclass {
 public:
  using Handler = std::function<bool(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)>;

  WindowSubclass() = default;
  ~WindowSubclass() { Detach(); }
  WindowSubclass(const WindowSubclass&) = delete;
  WindowSubclass& operator=(const WindowSubclass&) = delete;

  bool Attach(HWND hwnd, Handler handler);
  void Detach();
  HWND GetHwnd() const { return m_hwnd; }

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR data);

  HWND m_hwnd = nullptr;
  Handler m_handler;
};

}  // namespace platform
