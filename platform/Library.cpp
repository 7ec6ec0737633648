// Owner of a loaded library module: freed once, by the destructor.
#include "platform/Library.h"

#include <string>

namespace platform {

Library& Library::operator=(Library&& other) noexcept {
  if (this != &other) {
    reset();
    module_ = other.module_;
    other.module_ = nullptr;
  }
  return *this;
}

DWORD Library::LoadResourcesOnly(const char* fileName) {
  reset();
  module_ = ::LoadLibraryExA(fileName, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (module_) return 0;
  DWORD error = ::GetLastError();
  return error ? error : ERROR_MOD_NOT_FOUND;
}

DWORD Library::LoadFromSystemFolder(const char* fileName) {
  reset();
  char folder[MAX_PATH];
  UINT length = ::GetSystemDirectoryA(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return ERROR_PATH_NOT_FOUND;
  const std::string path = std::string(folder, length) + "\\" + fileName;
  // The altered search path looks for the library's own imports in the system folder too.
  module_ = ::LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (module_) return 0;
  DWORD error = ::GetLastError();
  return error ? error : ERROR_MOD_NOT_FOUND;
}

void Library::reset() {
  if (module_) ::FreeLibrary(module_);
  module_ = nullptr;
}

}  // namespace platform
