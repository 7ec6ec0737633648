// Base of the program's modal dialogs: one dialog procedure dispatching to virtual handlers.
#pragma once
#include <windows.h>

#include <optional>
#include <string>

#include "platform/HomeMonitor.h"

namespace platform {

class Dialog {
 public:
  Dialog(UINT templateId, HWND parent);
  virtual ~Dialog();
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  // Runs the dialog modally from the program's own template. Returns the value given to
  // EndDialog, or -1 when the dialog could not be created.
  //
  // A template that does not place its dialog (position 0, 0 without DS_ABSALIGN) has it
  // placed before its initialisation, so that it is laid out for the monitor it will open on,
  // and centred again before it is shown: on its owner when the owner is visible, else in the
  // home monitor's work area, else in that of the monitor that the owner, or without one the
  // cursor, is on. Message boxes that the dialog owns open by the same rule.
  INT_PTR DoModal();
  // The monitor the program's windows open on; set before DoModal.
  void SetHomeMonitor(const std::optional<HomeMonitor>& home) { m_home = home; }
  const std::optional<HomeMonitor>& GetHomeMonitor() const { return m_home; }
  void EndDialog(INT_PTR result);
  HWND GetHwnd() const { return m_hwnd; }
  HWND GetDlgItem(int id) const;
  // Moves the fields into the controls (false) or the controls into the fields (true).
  bool UpdateData(bool saveAndValidate);

 protected:
  virtual BOOL OnInitDialog();  // TRUE: the system sets the focus
  virtual void DoDataExchange(bool saveAndValidate);
  // Default: IDOK -> OnOK, IDCANCEL -> OnCancel.
  virtual bool OnCommand(WORD id, WORD code, HWND control);
  virtual bool OnNotify(const NMHDR& header, LRESULT& result);
  // Any message without a handler of its own; true when handled, with its result.
  virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  virtual void OnOK();
  virtual void OnCancel();
  virtual void OnDestroy();

  // The DPI the dialog manager created the dialog at, and the DPI of the monitor the dialog
  // was placed on before its initialisation: the dialog lays itself out for the latter.
  UINT GetCreatedDpi() const { return m_createdDpi; }
  UINT GetOpeningDpi() const;

  // Keys of the accelerator table resource id, translated into WM_COMMAND (code 1) while the
  // dialog's window or one of its controls has the message; set before DoModal.
  void UseAccelerators(UINT tableId) { m_acceleratorsId = tableId; }

  // Data exchange of a control's text with a field; texts are UTF-8.
  void ExchangeText(int id, std::string& value, bool saveAndValidate);
  std::string GetItemText(int id) const;
  void SetItemText(int id, const std::string& text);

 private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR HandleInitDialog();
  // The dialog's own keys, for the modal loop's message filter.
  static LRESULT CALLBACK MessageFilter(int code, WPARAM wParam, LPARAM lParam);
  // Places each message box that one of our dialogs owns as it first comes up.
  static LRESULT CALLBACK MessageBoxPlacer(int code, WPARAM wParam, LPARAM lParam);
  // The dialog of ours whose window this is, or null.
  static Dialog* FromWindow(HWND window);
  bool TranslateAccelerator(MSG& msg);

  UINT m_templateId;
  HWND m_parent;
  HWND m_hwnd = nullptr;
  bool m_ending = false;
  bool m_placedByTemplate = false;
  std::optional<HomeMonitor> m_home;
  UINT m_createdDpi = 96;
  HWND m_lastPlacedBox = nullptr;
  UINT m_acceleratorsId = 0;
  HACCEL m_accelerators = nullptr;  // a resource's table: the system frees it with the module
};

}  // namespace platform
