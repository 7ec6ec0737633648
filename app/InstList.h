// InstList: the table of running copies, one per printer, in shared memory.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "app/ShareMem.h"
#include "ui/InstanceRegistration.h"

class PrinterClaim;
namespace platform {
class TraceLog;
}

// 256 slots of 268 bytes: the printer's name (NUL-terminated, at most 263 bytes; a first byte of
// 0 marks a free slot) and, at offset 264, the serving copy's main window as a 32-bit value.
// A copy registers in the first free slot unless another copy already serves the printer; that
// copy's window is then brought to the front instead. The destructor frees the slot again.
// A slot whose window no longer exists (its copy was killed or crashed) counts as free.
//
// The table is one per logon session (its names carry no namespace). Beside it, a copy that
// registers holds its printer's claim (PrinterClaim), one object per printer for the whole
// machine: a copy of another session or user that serves the printer refuses this one too.
// The table's lock is waited for at most kLockBoundMs: a copy hung while holding it makes the
// table unusable for this start, not a start that never ends.
class InstList : public ShareMem, public InstanceRegistration {
 public:
  static constexpr const char* kBaseName = "MORAV_Trellum";
  static constexpr DWORD kSlotSize = 268;
  static constexpr DWORD kSlotCount = 256;
  static constexpr DWORD kNameField = 264;  // bytes of the name field, its NUL included
  static constexpr DWORD kWindowOffset = 264;
  static constexpr DWORD kLockBoundMs = 3000;

  // Why a copy holds no slot of its own.
  enum class Refusal { None, OtherCopy, TableFull, TableUnusable };

  // printerName is UTF-8. baseName names the shared objects; only tests that need a table of
  // their own pass another. Without bringOtherToFront a copy that serves the printer already
  // stays where it is (a console command must not pull the user's dialog to the front).
  // With a trace, a refusal for a table that cannot be used says why there.
  InstList(const char* printerName, HWND mainWindow, const char* baseName = kBaseName, bool bringOtherToFront = true,
           platform::TraceLog* trace = nullptr);
  // Frees the slot (Free) and gives up the printer's claim, on the thread that constructed it.
  ~InstList() override;

  // Frees this copy's slot now, from any thread (a program ending at once frees it first); once
  // only, and a second caller returns after the first has done it. The printer's claim stays
  // until the destructor or the process's end.
  void Free();

  // True when this copy holds a slot of its own: no other copy serves the printer.
  bool IsRegistered() const override { return m_pSlot != nullptr && !m_bOtherRunning; }
  Refusal GetRefusal() const { return m_refusal; }
  // The main window of the copy that serves the printer (Refusal::OtherCopy), else null: also
  // when that copy runs in another session or for another user.
  HWND GetOtherWindow() const { return m_hwndOther; }
  // Refusal::OtherCopy by a copy of another session or user: it has no slot in this table.
  bool IsServedElsewhere() const { return m_bServedElsewhere; }

  // The window handle that a slot's 32-bit value stands for in this process.
  static HWND WindowFromSlotValue(DWORD value);

 private:
  // The name (UTF-8) as the table holds it: in the system code page, as every copy on the machine
  // writes it, cut to the field without splitting a double-byte character; empty when the name
  // has no form there. Names that agree in these bytes are the same printer to the table.
  static std::string TableName(const char* printerName);

  void Register(const std::string& name, HWND mainWindow, bool bringOtherToFront, const std::string& claimName);
  // Takes the printer's machine-wide claim for a printer the table has no copy for; false (with
  // the refusal set) when it cannot be had.
  bool TakeClaim(const std::string& claimName);
  void TraceLockTimedOut() const;
  void Trace(const std::string& text) const;
  // Free's one run (the system's one-time initialisation, in place of std::call_once, which
  // brings a POSIX thread layer into the programs).
  static BOOL CALLBACK FreeOnce(PINIT_ONCE once, PVOID self, PVOID* context) noexcept;

  BYTE* m_pSlot = nullptr;          // our slot, or the slot of the copy that serves the printer
  bool m_bOtherRunning = false;     // another copy already serves the printer
  bool m_bServedElsewhere = false;  // by a copy of another session or user
  Refusal m_refusal = Refusal::TableUnusable;
  HWND m_hwndOther = nullptr;
  HWND m_hwndMain = nullptr;               // as our slot holds it
  std::unique_ptr<PrinterClaim> m_pClaim;  // held while registered
  platform::TraceLog* m_pTrace;            // not owned; may be null
  INIT_ONCE m_freed = INIT_ONCE_STATIC_INIT;
};
