// ShareMem: a named block of shared memory with a small header, guarded by a named mutex.
#pragma once
#include <windows.h>
#include "platform/FileMapping.h"
#include "platform/Mutex.h"

// The block is the file mapping "<base>_Memory" on the paging file; the mutex "<base>_Mutex"
// guards every access to it, in every process. Layout: header size (4 bytes, 8), data size
// (4 bytes), then the data area. The creator writes the header and clears the data; every later
// user takes both sizes from the header.
class ShareMem {
 public:
  // The mutex is waited for at most lockTimeout ms while the block is set up; when it stays
  // taken the block is not valid (LockTimedOut tells so).
  ShareMem(DWORD dataSize, const char* baseName, DWORD lockTimeout = INFINITE);
  virtual ~ShareMem() = default;

  ShareMem(const ShareMem&) = delete;
  ShareMem& operator=(const ShareMem&) = delete;

  // True when the wait ended with the mutex owned, also when a copy that ended while it held the
  // mutex left it abandoned: the block's data stays readable (every name in it is bounded by its
  // field), and the copy that died has no other way of giving the table back.
  bool Lock(DWORD timeout);
  bool Unlock();

  // The set-up gave up waiting for the mutex: a copy holds it and does not let go.
  bool LockTimedOut() const { return m_bLockTimedOut; }

 protected:
  // For a scoped lock of the block (platform::MutexLock).
  platform::Mutex& GetMutex() { return m_mutex; }

  BYTE* m_pData = nullptr;  // start of the data area; null when not mapped
  DWORD m_dwSize;           // the data size: as asked for, then as the header says
  bool m_bCreated = false;  // this object created the block, wrote its header and cleared it
  bool m_bValid = false;    // mapped, and its header fits the view
  bool m_bLockTimedOut = false;

 private:
  bool MapBlock(const char* baseName, DWORD requestedSize);
  bool TakeHeader(DWORD requestedSize);

  // The mutex outlives the mapping: the view is unmapped first.
  platform::Mutex m_mutex;
  platform::FileMapping m_mapping;
};
