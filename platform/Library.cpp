// Owner of a loaded library module: freed once, by the destructor.
#include "platform/Library.h"

#include "platform/Unicode.h"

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
  module_ = ::LoadLibraryExW(Wide(fileName ? fileName : "").c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (module_) return 0;
  DWORD error = ::GetLastError();
  return error ? error : ERROR_MOD_NOT_FOUND;
}

void Library::reset() {
  if (module_) ::FreeLibrary(module_);
  module_ = nullptr;
}

}  // namespace platform
