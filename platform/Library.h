// Owner of a loaded library module: freed once, by the destructor.
#pragma once
#include <windows.h>

namespace platform {

class Library {
 public:
  Library() = default;
  ~Library() { reset(); }

  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  Library(Library&& other) noexcept : module_(other.module_) { other.module_ = nullptr; }
  Library& operator=(Library&& other) noexcept;

  // Maps a library file for its resources only (string tables and the like): none of its code
  // runs, not even its entry point. A bare file name is searched for as for any library.
  // The name is UTF-8. Returns 0 or the Win32 error of the failure.
  DWORD LoadResourcesOnly(const char* fileName);

  HMODULE get() const { return module_; }
  explicit operator bool() const { return module_ != nullptr; }

  void reset();

 private:
  HMODULE module_ = nullptr;
};

}  // namespace platform
