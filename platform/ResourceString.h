// Texts of the program's own string table, in UTF-8.
#pragma once
#include <windows.h>
#include <string>

namespace platform {

// The string resource `id` of the program, whatever its length; empty when there is none.
std::string LoadResString(UINT id);

}  // namespace platform
