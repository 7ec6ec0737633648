// ShareMem: a named block of shared memory with a small header, guarded by a named mutex.
#include "app/ShareMem.h"

#include <cstring>
#include <string>

namespace {

const DWORD kHeaderSize = 8;

DWORD ReadDword(const BYTE* at) {
  DWORD value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

void WriteDword(BYTE* at, DWORD value) { std::memcpy(at, &value, sizeof value); }

}  // namespace

ShareMem::ShareMem(DWORD dataSize, const char* baseName, DWORD lockTimeout) : m_dwSize(dataSize) {
  // Without the mutex nothing could guard the block (another kind of object may hold the name):
  // the block then stays not valid.
  DWORD error = m_mutex.Create((std::string(baseName) + "_Mutex").c_str());
  if (error != 0 && error != ERROR_ALREADY_EXISTS) return;
  platform::MutexLock lock(m_mutex, lockTimeout);
  if (!lock.IsLocked()) {
    m_bLockTimedOut = true;
    return;
  }
  m_bValid = MapBlock(baseName, dataSize);
  if (!m_bValid) {
    m_bCreated = false;
    m_pData = nullptr;
    m_mapping.Close();
  }
}

bool ShareMem::Lock(DWORD timeout) { return m_mutex.Lock(timeout); }

bool ShareMem::Unlock() { return m_mutex.Unlock(); }

// Runs with the mutex held.
bool ShareMem::MapBlock(const char* baseName, DWORD requestedSize) {
  DWORD error = m_mapping.Create((std::string(baseName) + "_Memory").c_str(), ULONGLONG{requestedSize} + kHeaderSize);
  if (error != 0 && error != ERROR_ALREADY_EXISTS) return false;
  m_bCreated = error == 0;
  if (m_mapping.MapWholeView() != 0) return false;
  return TakeHeader(requestedSize);
}

// Writes the header of a new block, then reads the header back as every user does. Sizes that
// do not fit the view (a mapping of that name made by someone else, shorter than its header
// says) make the block not valid, so nothing outside the view is ever touched.
bool ShareMem::TakeHeader(DWORD requestedSize) {
  BYTE* view = m_mapping.view();
  SIZE_T viewSize = m_mapping.ViewSize();
  if (viewSize < kHeaderSize) return false;
  if (m_bCreated) {
    WriteDword(view, kHeaderSize);
    WriteDword(view + 4, requestedSize);
  }
  DWORD headerSize = ReadDword(view);
  DWORD dataSize = ReadDword(view + 4);
  if (headerSize < kHeaderSize || headerSize > viewSize || dataSize > viewSize - headerSize) return false;
  m_dwSize = dataSize;
  m_pData = view + headerSize;
  if (m_bCreated) std::memset(m_pData, 0, m_dwSize);
  return true;
}
