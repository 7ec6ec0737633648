// Owner of a named file mapping on the paging file and of one writable view of all of it.
#include "platform/FileMapping.h"

namespace platform {

DWORD FileMapping::Create(const char* name, ULONGLONG size) {
  Close();
  mapping_.reset(::CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE,
                                      static_cast<DWORD>(size >> 32), static_cast<DWORD>(size), name));
  DWORD error = ::GetLastError();
  if (!mapping_) return error ? error : ERROR_INVALID_HANDLE;
  return error == ERROR_ALREADY_EXISTS ? ERROR_ALREADY_EXISTS : 0;
}

DWORD FileMapping::MapWholeView() {
  if (!mapping_) return ERROR_INVALID_HANDLE;
  if (view_) return 0;
  view_ = static_cast<BYTE*>(::MapViewOfFile(mapping_.get(), FILE_MAP_WRITE, 0, 0, 0));
  if (view_) return 0;
  DWORD error = ::GetLastError();
  return error ? error : ERROR_NOT_ENOUGH_MEMORY;
}

SIZE_T FileMapping::ViewSize() const {
  if (!view_) return 0;
  MEMORY_BASIC_INFORMATION info{};
  if (::VirtualQuery(view_, &info, sizeof info) != sizeof info) return 0;
  if (info.BaseAddress != view_ || info.State != MEM_COMMIT) return 0;
  return info.RegionSize;
}

void FileMapping::Close() {
  if (view_) ::UnmapViewOfFile(view_);
  view_ = nullptr;
  mapping_.reset();
}

}  // namespace platform
