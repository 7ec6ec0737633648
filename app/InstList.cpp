// InstList: the table of running copies, one per printer, in shared memory.
#include "app/InstList.h"

#include <cstring>
#include <string_view>

#include "app/PrinterClaim.h"
#include "app/PrinterClaimName.h"
#include "platform/Mbcs.h"
#include "platform/TraceLog.h"
#include "platform/Unicode.h"
#include "platform/Utf8.h"

namespace {

// The table's names are in the system code page, as every copy on the machine has written them.
bool IsSystemLeadByte(unsigned char c) { return ::IsDBCSLeadByte(c) != FALSE; }

// The name in a slot; a slot written by someone else may lack its NUL, so the field bounds it.
std::string_view SlotName(const BYTE* slot) {
  const char* text = reinterpret_cast<const char*>(slot);
  return std::string_view(text, strnlen(text, InstList::kNameField - 1));
}

HWND SlotWindow(const BYTE* slot) {
  DWORD value;
  std::memcpy(&value, slot + InstList::kWindowOffset, sizeof value);
  return InstList::WindowFromSlotValue(value);
}

// A slot whose copy has ended: its window went with it. A slot without a window (written by a
// tool, or a test) is never taken for one.
bool IsOwnerGone(const BYTE* slot) {
  HWND window = SlotWindow(slot);
  return window != nullptr && !::IsWindow(window);
}

void StoreSlot(BYTE* slot, const std::string& name, HWND window) {
  std::memcpy(slot, name.c_str(), name.size() + 1);
  // Window handles fit in 32 bits, in 64-bit processes too, so every copy can read them.
  DWORD value = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(window));
  std::memcpy(slot + InstList::kWindowOffset, &value, sizeof value);
}

}  // namespace

// Window handles are 32-bit values that a 64-bit process sign-extends, as the system does for
// handles shared with 32-bit processes.
HWND InstList::WindowFromSlotValue(DWORD value) { return static_cast<HWND>(LongToHandle(static_cast<LONG>(value))); }

InstList::InstList(const char* printerName, HWND mainWindow, const char* baseName, bool bringOtherToFront,
                   platform::TraceLog* trace)
    : ShareMem(kSlotSize * kSlotCount, baseName, kLockBoundMs), m_pTrace(trace) {
  std::string name = TableName(printerName);
  if (LockTimedOut()) {
    TraceLockTimedOut();
    return;
  }
  // An empty name would leave its slot looking free, for another copy to take and this one to
  // clear later.
  if (!m_bValid || name.empty()) return;
  platform::MutexLock hold(GetMutex(), kLockBoundMs);
  if (!hold.IsLocked()) {
    TraceLockTimedOut();
    return;
  }
  Register(name, mainWindow, bringOtherToFront, PrinterClaimName(baseName, name, IsSystemLeadByte));
}

InstList::~InstList() {
  Free();
  m_pClaim.reset();
}

void InstList::Free() { ::InitOnceExecuteOnce(&m_freed, &InstList::FreeOnce, this, nullptr); }

BOOL CALLBACK InstList::FreeOnce(PINIT_ONCE, PVOID self, PVOID*) noexcept {
  InstList& list = *static_cast<InstList*>(self);
  if (!list.IsRegistered()) return TRUE;
  // A table that stays locked keeps the slot; it is free again once this copy has ended.
  platform::MutexLock hold(list.GetMutex(), kLockBoundMs);
  // A slot taken for free after this copy's window had gone is another copy's now.
  if (hold.IsLocked() && SlotWindow(list.m_pSlot) == list.m_hwndMain) list.m_pSlot[0] = 0;
  return TRUE;
}

void InstList::TraceLockTimedOut() const {
  Trace("the table of running copies stayed locked for " + std::to_string(kLockBoundMs) +
        " ms (a copy holding it hangs); the start is refused");
}

void InstList::Trace(const std::string& text) const {
  if (m_pTrace) m_pTrace->Write(text);
}

std::string InstList::TableName(const char* printerName) {
  // A name without a form in the system code page cannot be served (the channel library takes
  // that code page too): it gets no slot rather than one that another printer's name may match.
  std::optional<std::string> name = platform::ToSystemCodePage(printerName ? printerName : "");
  if (!name) return std::string();
  // With the UTF-8 option the system code page has characters of up to four bytes.
  const size_t length = platform::SystemCodePage() == CP_UTF8
                            ? utf8::WholeCharPrefix(*name, kNameField - 1)
                            : mbcs::WholeCharPrefix(*name, kNameField - 1, IsSystemLeadByte);
  return name->substr(0, length);
}

// Runs with the mutex held, so that two copies for one printer never both register.
void InstList::Register(const std::string& name, HWND mainWindow, bool bringOtherToFront,
                        const std::string& claimName) {
  BYTE* freeSlot = nullptr;
  DWORD slotCount = m_dwSize / kSlotSize;
  for (DWORD i = 0; i < slotCount; ++i) {
    BYTE* slot = m_pData + i * kSlotSize;
    if (slot[0] != 0 && IsOwnerGone(slot)) {
      Trace("a slot of the table of running copies whose copy has ended is free again");
      slot[0] = 0;
    }
    if (slot[0] == 0) {
      if (!freeSlot) freeSlot = slot;
    } else if (mbcs::EqualNoCase(SlotName(slot), name, IsSystemLeadByte)) {
      m_bOtherRunning = true;
      m_pSlot = slot;
      m_refusal = Refusal::OtherCopy;
      m_hwndOther = SlotWindow(slot);
      if (bringOtherToFront) ::SetForegroundWindow(m_hwndOther);
      return;
    }
  }
  if (!freeSlot) {
    m_refusal = Refusal::TableFull;
    return;
  }
  if (!TakeClaim(claimName)) return;
  StoreSlot(freeSlot, name, mainWindow);
  m_hwndMain = SlotWindow(freeSlot);
  m_pSlot = freeSlot;
  m_refusal = Refusal::None;
}

bool InstList::TakeClaim(const std::string& claimName) {
  auto claim = std::make_unique<PrinterClaim>(claimName);
  switch (claim->GetState()) {
    case PrinterClaim::State::Held:
      m_pClaim = std::move(claim);
      return true;
    case PrinterClaim::State::Elsewhere:
      // A copy of another session or user: there is no window of it to bring to the front.
      m_refusal = Refusal::OtherCopy;
      m_bServedElsewhere = true;
      Trace("the printer is served by a copy in another session or of another user");
      return false;
    case PrinterClaim::State::Unusable:
      break;
  }
  Trace("the printer's claim " + claimName + " cannot be made (system error " + std::to_string(claim->GetError()) +
        "); the start is refused");
  return false;
}
