// Icons of the program's own resources.
#include "platform/Icon.h"

namespace platform {

HICON LoadSmallIcon(UINT id) {
  return static_cast<HICON>(::LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), IMAGE_ICON,
                                         ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON),
                                         LR_SHARED));
}

}  // namespace platform
