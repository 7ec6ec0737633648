// Owner of a loaded library module: freed once, by the destructor.
#include "platform/Library.h"

namespace platform {

DWORD Library::LoadResourcesOnly(const char* fileName) {
  reset();
  reset(::LoadLibraryExA(fileName, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
  if (*this) return 0;
  DWORD error = ::GetLastError();
  return error ? error : ERROR_MOD_NOT_FOUND;
}

}  // namespace platform
