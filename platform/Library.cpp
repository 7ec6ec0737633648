// Owner of a loaded library module: freed once, by the destructor.
#include "platform/Library.h"

#include <string>

#include "platform/Unicode.h"

namespace platform {

DWORD Library::LoadResourcesOnly(const char* fileName) {
  reset();
  reset(::LoadLibraryExW(Wide(fileName ? fileName : "").c_str(), nullptr,
                         LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
  if (*this) return 0;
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
  reset(::LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  if (*this) return 0;
  DWORD error = ::GetLastError();
  return error ? error : ERROR_MOD_NOT_FOUND;
}

}  // namespace platform
