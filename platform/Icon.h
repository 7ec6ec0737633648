// Owner of an icon loaded at a chosen size: destroyed once, by the destructor.
#pragma once
#include <windows.h>
#include "platform/Owner.h"

namespace platform {

struct IconTraits : NullHandleTraits<HICON> {
  static void Close(HICON icon) { ::DestroyIcon(icon); }
};

class Icon : public Owner<IconTraits> {
 public:
  // The program's icon resource at size x size pixels: the image of that size when the
  // resource has one, else the nearest, scaled. False when it cannot be loaded.
  bool LoadOfSize(UINT iconId, int size);
};

}  // namespace platform
