// Owner of a named file mapping on the paging file and of one writable view of all of it.
#include "platform/FileMapping.h"

namespace platform {

// Creates or opens the mapping, then maps it, then measures the view, each step needing the one
// before; a failure gives a nonzero error code, or size 0 from ViewSize.
DWORD FileMapping::Create(const char* name, ULONGLONG size) {
  Close();
  m_mapping.reset(::CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, static_cast<DWORD>(size >> 32),
                                       static_cast<DWORD>(size), name));
  // Read at once, before another call can overwrite it: an existing mapping also yields a valid
  // handle, and only this code tells.
  DWORD error = ::GetLastError();
  if (!m_mapping) return error ? error : ERROR_INVALID_HANDLE;
  return error == ERROR_ALREADY_EXISTS ? ERROR_ALREADY_EXISTS : 0;
}

DWORD FileMapping::MapWholeView() {
  if (!m_mapping) return ERROR_INVALID_HANDLE;
  if (m_view) return 0;
  // Length 0 maps through to the mapping's end, whatever size Create was given.
  m_view.reset(static_cast<BYTE*>(::MapViewOfFile(m_mapping.get(), FILE_MAP_WRITE, 0, 0, 0)));
  if (m_view) return 0;
  DWORD error = ::GetLastError();
  return error ? error : ERROR_NOT_ENOUGH_MEMORY;
}

SIZE_T FileMapping::ViewSize() const {
  if (!m_view) return 0;
  MEMORY_BASIC_INFORMATION info{};
  if (::VirtualQuery(m_view.get(), &info, sizeof info) != sizeof info) return 0;
  if (info.BaseAddress != m_view.get() || info.State != MEM_COMMIT) return 0;
  // Whole pages: a 10-byte mapping gives 4096 where pages are 4 KB.
  return info.RegionSize;
}

void FileMapping::Close() {
  m_view.reset();
  m_mapping.reset();
}

}  // namespace platform
