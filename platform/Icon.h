// Icons of the program's own resources.
#pragma once
#include <windows.h>

namespace platform {

// The icon resource's own image at the system's small icon size (SM_CXSMICON), not its large
// image scaled down. The system shares the icon; it is never destroyed. Null when there is none.
HICON LoadSmallIcon(UINT id);

}  // namespace platform
