// Owner of an image list: destroyed once, by the destructor.
#include "platform/ImageList.h"

namespace platform {

bool ImageList::CreateFromBitmap(UINT bitmapId, int width, int grow, COLORREF transparent) {
  reset(::ImageList_LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(bitmapId), width, grow, transparent,
                               IMAGE_BITMAP, 0));
  return static_cast<bool>(*this);
}

int ImageList::GetImageCount() const { return *this ? ::ImageList_GetImageCount(get()) : 0; }

}  // namespace platform
