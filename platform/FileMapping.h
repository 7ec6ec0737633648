// Owner of a named file mapping on the paging file and of one writable view of all of it.
#pragma once
#include <windows.h>
#include "platform/Handle.h"
#include "platform/Owner.h"

namespace platform {

struct MappedViewTraits : NullHandleTraits<BYTE*> {
  static void Close(BYTE* view) { ::UnmapViewOfFile(view); }
};

// Owner of one mapped view: unmapped once, by the destructor.
class MappedView : public Owner<MappedViewTraits> {
 public:
  using Owner::Owner;
};

class FileMapping {
 public:
  FileMapping() = default;
  ~FileMapping() { Close(); }

  FileMapping(const FileMapping&) = delete;
  FileMapping& operator=(const FileMapping&) = delete;

  // Creates the mapping with read/write pages and default security; a mapping of that name that
  // exists is opened instead, whatever its size. Returns 0, ERROR_ALREADY_EXISTS when an existing
  // mapping was opened, or the Win32 error of the failure (nothing is then open).
  DWORD Create(const char* name, ULONGLONG size);

  // Maps a writable view of the whole mapping. Returns 0 or the Win32 error.
  DWORD MapWholeView();

  bool IsOpen() const { return static_cast<bool>(m_mapping); }
  BYTE* view() const { return m_view.get(); }

  // Bytes that may be read and written from view(): whole pages, as the system reports them,
  // so a mapping someone else made smaller than asked for shows its real size here.
  SIZE_T ViewSize() const;

  // Unmaps the view and closes the mapping.
  void Close();

 private:
  // The view goes before the mapping.
  Handle m_mapping;
  MappedView m_view;
};

}  // namespace platform
