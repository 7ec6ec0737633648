# Cross toolchain of the shipped programs: 32-bit Windows with MinGW-w64, win32 thread model.
# The programs use the system's threads, locks and one-time initialisation directly
# (platform/SlimLock.h, platform::StartDetached), so they need no std::thread or std::mutex; with
# this thread model the C++ runtime's exception unwinder and allocator lock through the system
# too, instead of linking a POSIX thread layer (winpthreads, about 30 KB) into each program. The
# test builds keep the posix thread model (cmake/mingw-i686.cmake): the tests use std::thread.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-win32)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
