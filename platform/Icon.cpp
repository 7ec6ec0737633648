// Owner of an icon loaded at a chosen size: destroyed once, by the destructor.
#include "platform/Icon.h"

namespace platform {

Icon& Icon::operator=(Icon&& other) noexcept {
  if (this != &other) reset(other.release());
  return *this;
}

bool Icon::LoadOfSize(UINT iconId, int size) {
  // Not shared (no LR_SHARED): this owner destroys it.
  reset(static_cast<HICON>(
      ::LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(iconId), IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
  return icon_ != nullptr;
}

HICON Icon::release() {
  HICON icon = icon_;
  icon_ = nullptr;
  return icon;
}

void Icon::reset(HICON icon) {
  if (icon_) ::DestroyIcon(icon_);
  icon_ = icon;
}

}  // namespace platform
