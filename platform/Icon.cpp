// Owner of an icon loaded at a chosen size: destroyed once, by the destructor.
#include "platform/Icon.h"

namespace platform {

bool Icon::LoadOfSize(UINT iconId, int size) {
  // Not shared (no LR_SHARED): this owner destroys it.
  reset(static_cast<HICON>(
      ::LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(iconId), IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
  return static_cast<bool>(*this);
}

}  // namespace platform
