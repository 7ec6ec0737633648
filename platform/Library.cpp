// Owner of a loaded library module: freed once, by the destructor.
#include "platform/Library.h"

#include <string>

#include "platform/Unicode.h"

namespace platform {

std::string SystemFolder() {
  wchar_t folder[MAX_PATH] = L"";
  UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
  return length > 0 && length < MAX_PATH ? Utf8(std::wstring_view(folder, length)) : std::string();
}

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
  const std::string folder = SystemFolder();
  if (folder.empty()) return ERROR_PATH_NOT_FOUND;
  // The altered search path looks for the library's own imports in the system folder too.
  reset(::LoadLibraryExW(Wide(folder + "\\" + fileName).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  if (*this) return 0;
  DWORD error = ::GetLastError();
  return error ? error : ERROR_MOD_NOT_FOUND;
}

}  // namespace platform
