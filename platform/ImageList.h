// Owner of an image list: destroyed once, by the destructor.
#pragma once
#include <windows.h>
#include <commctrl.h>

namespace platform {

class ImageList {
 public:
  ImageList() = default;
  ~ImageList() { reset(); }

  ImageList(const ImageList&) = delete;
  ImageList& operator=(const ImageList&) = delete;
  ImageList(ImageList&& other) noexcept : images_(other.release()) {}
  ImageList& operator=(ImageList&& other) noexcept;

  // Makes the list from a bitmap resource of the program cut into images `width` pixels wide;
  // pixels of colour `transparent` are not drawn. False when the bitmap cannot be loaded.
  bool CreateFromBitmap(UINT bitmapId, int width, int grow, COLORREF transparent);

  HIMAGELIST get() const { return images_; }
  explicit operator bool() const { return images_ != nullptr; }
  int GetImageCount() const;

  HIMAGELIST release();
  void reset(HIMAGELIST images = nullptr);

 private:
  HIMAGELIST images_ = nullptr;
};

}  // namespace platform
