// Owner of a GDI font: deleted once, by the destructor.
#pragma once
#include <windows.h>
#include "platform/Owner.h"

namespace platform {

struct FontTraits : NullHandleTraits<HFONT> {
  static void Close(HFONT font) { ::DeleteObject(font); }
};

class Font : public Owner<FontTraits> {
 public:
  using Owner::Owner;
};

}  // namespace platform
