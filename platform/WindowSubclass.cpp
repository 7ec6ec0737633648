// WindowSubclass: a handler that sees a window's messages before the window's own procedure.
#include "platform/WindowSubclass.h"

#include <commctrl.h>

#include <utility>

namespace platform {

namespace {
// One subclass of ours per window: the object's address is its reference data.
constexpr UINT_PTR kSubclassId = 1;
}  // namespace

bool WindowSubclass::Attach(HWND hwnd, Handler handler) {
  Detach();
  if (!::SetWindowSubclass(hwnd, &WindowSubclass::Procedure, kSubclassId, reinterpret_cast<DWORD_PTR>(this))) {
    return false;
  }
  m_hwnd = hwnd;
  m_handler = std::move(handler);
  return true;
}

void WindowSubclass::Detach() {
  if (!m_hwnd) return;
  ::RemoveWindowSubclass(m_hwnd, &WindowSubclass::Procedure, kSubclassId);
  m_hwnd = nullptr;
  m_handler = nullptr;
}

LRESULT CALLBACK WindowSubclass::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                           DWORD_PTR data) {
  auto* self = reinterpret_cast<WindowSubclass*>(data);
  if (message == WM_NCDESTROY) {
    self->Detach();
    return ::DefSubclassProc(hwnd, message, wParam, lParam);
  }
  LRESULT result = 0;
  // No C++ exception may cross back into the window manager.
  try {
    if (self->m_handler && self->m_handler(message, wParam, lParam, result)) return result;
  } catch (...) {
  }
  return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace platform
