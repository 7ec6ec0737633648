// Push button of a dialog: small functions over its window, no state of its own.
#include "platform/Button.h"

namespace platform {

void Button::Enable(bool enable) const {
  if (hwnd_) ::EnableWindow(hwnd_, enable ? TRUE : FALSE);
}

bool Button::IsEnabled() const { return hwnd_ && ::IsWindowEnabled(hwnd_); }

}  // namespace platform
