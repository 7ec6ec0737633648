// InstList: the table of running copies, one per printer, in shared memory.
#include "app/InstList.h"

#include <cstring>
#include <string_view>
#include "platform/Mbcs.h"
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

InstList::InstList(const char* printerName, HWND mainWindow, const char* baseName, bool bringOtherToFront)
    : ShareMem(kSlotSize * kSlotCount, baseName) {
  std::string name = TableName(printerName);
  // An empty name would leave its slot looking free, for another copy to take and this one to
  // clear later.
  if (!m_bValid || name.empty()) return;
  Lock(INFINITE);
  Register(name, mainWindow, bringOtherToFront);
  Unlock();
}

InstList::~InstList() {
  if (!IsRegistered()) return;
  Lock(INFINITE);
  m_pSlot[0] = 0;
  Unlock();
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
void InstList::Register(const std::string& name, HWND mainWindow, bool bringOtherToFront) {
  BYTE* freeSlot = nullptr;
  DWORD slotCount = m_dwSize / kSlotSize;
  for (DWORD i = 0; i < slotCount; ++i) {
    BYTE* slot = m_pData + i * kSlotSize;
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
  StoreSlot(freeSlot, name, mainWindow);
  m_pSlot = freeSlot;
  m_refusal = Refusal::None;
}
