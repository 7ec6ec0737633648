// Owner of an image list: destroyed once, by the destructor.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include "platform/Owner.h"

namespace platform {

struct ImageListTraits : NullHandleTraits<HIMAGELIST> {
  static void Close(HIMAGELIST images) { ::ImageList_Destroy(images); }
};

class ImageList : public Owner<ImageListTraits> {
 public:
  // Makes the list from a bitmap resource of the program cut into images `width` pixels wide;
  // pixels of colour `transparent` are not drawn. False when the bitmap cannot be loaded.
  bool CreateFromBitmap(UINT bitmapId, int width, int grow, COLORREF transparent);

  int GetImageCount() const;
};

}  // namespace platform
