// Owner of an image list: destroyed once, by the destructor.
#include "platform/ImageList.h"

namespace platform {

ImageList& ImageList::operator=(ImageList&& other) noexcept {
  if (this != &other) reset(other.release());
  return *this;
}

bool ImageList::CreateFromBitmap(UINT bitmapId, int width, int grow, COLORREF transparent) {
  reset(::ImageList_LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(bitmapId), width, grow, transparent,
                               IMAGE_BITMAP, 0));
  return images_ != nullptr;
}

int ImageList::GetImageCount() const { return images_ ? ::ImageList_GetImageCount(images_) : 0; }

HIMAGELIST ImageList::release() {
  HIMAGELIST images = images_;
  images_ = nullptr;
  return images;
}

void ImageList::reset(HIMAGELIST images) {
  if (images_) ::ImageList_Destroy(images_);
  images_ = images;
}

}  // namespace platform
