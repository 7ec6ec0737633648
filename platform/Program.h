// The running program's own file: its path, its title and its help file.
#pragma once
#include <string>

namespace platform {

// Texts are UTF-8.
// The full path of the executable, any length; empty when it cannot be had.
std::string ProgramPath();
// The executable's file name without folder and extension ("Trellum").
std::string ProgramTitle();
// The executable's path with the extension ".HLP" in place of its own (a WinHelp file).
std::string ProgramHelpFile();
// The executable's path with the extension ".chm" in place of its own (compiled HTML help).
std::string ProgramHtmlHelpFile();

}  // namespace platform
