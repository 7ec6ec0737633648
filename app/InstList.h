// InstList: the table of running copies, one per printer, in shared memory.
#pragma once
#include <windows.h>
#include <string>
#include "app/ShareMem.h"
#include "ui/InstanceRegistration.h"

// 256 slots of 268 bytes: the printer's name (NUL-terminated, at most 263 bytes; a first byte of
// 0 marks a free slot) and, at offset 264, the serving copy's main window as a 32-bit value.
// A copy registers in the first free slot unless another copy already serves the printer; that
// copy's window is then brought to the front instead. The destructor frees the slot again.
class InstList : public ShareMem, public InstanceRegistration {
 public:
  static constexpr const char* kBaseName = "MORAV_Trellum";
  static constexpr DWORD kSlotSize = 268;
  static constexpr DWORD kSlotCount = 256;
  static constexpr DWORD kNameField = 264;  // bytes of the name field, its NUL included
  static constexpr DWORD kWindowOffset = 264;

  // Why a copy holds no slot of its own.
  enum class Refusal { None, OtherCopy, TableFull, TableUnusable };

  // printerName is UTF-8. baseName names the shared objects; only tests that need a table of
  // their own pass another. Without bringOtherToFront a copy that serves the printer already
  // stays where it is (a console command must not pull the user's dialog to the front).
  InstList(const char* printerName, HWND mainWindow, const char* baseName = kBaseName, bool bringOtherToFront = true);
  ~InstList() override;

  // True when this copy holds a slot of its own: no other copy serves the printer.
  bool IsRegistered() const override { return m_pSlot != nullptr && !m_bOtherRunning; }
  Refusal GetRefusal() const { return m_refusal; }
  // The main window of the copy that serves the printer (Refusal::OtherCopy), else null.
  HWND GetOtherWindow() const { return m_hwndOther; }

  // The window handle that a slot's 32-bit value stands for in this process.
  static HWND WindowFromSlotValue(DWORD value);

 private:
  // The name (UTF-8) as the table holds it: in the system code page, as every copy on the machine
  // writes it, cut to the field without splitting a double-byte character; empty when the name
  // has no form there. Names that agree in these bytes are the same printer to the table.
  static std::string TableName(const char* printerName);

  void Register(const std::string& name, HWND mainWindow, bool bringOtherToFront);

  BYTE* m_pSlot = nullptr;       // our slot, or the slot of the copy that serves the printer
  bool m_bOtherRunning = false;  // another copy already serves the printer
  Refusal m_refusal = Refusal::TableUnusable;
  HWND m_hwndOther = nullptr;
};
