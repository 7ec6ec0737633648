// Push button of a dialog: small functions over its window, no state of its own.
#include "platform/Button.h"

namespace platform {

void Button::Enable(bool enable) const {
  if (m_hwnd) ::EnableWindow(m_hwnd, enable ? TRUE : FALSE);
}

bool Button::IsEnabled() const { return m_hwnd && ::IsWindowEnabled(m_hwnd); }

}  // namespace platform
