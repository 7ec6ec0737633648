// Base of the program's modal dialogs: one dialog procedure dispatching to virtual handlers.
#pragma once
#include <windows.h>
#include <string>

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
  // centred before it is shown: on its owner when the owner is visible, else in the work area
  // of the monitor that the owner, or without one the cursor, is on.
  INT_PTR DoModal();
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

  // Keys of the accelerator table resource id, translated into WM_COMMAND (code 1) while the
  // dialog's window or one of its controls has the message; set before DoModal.
  void UseAccelerators(UINT tableId) { m_acceleratorsId = tableId; }

  // Data exchange of a control's text with a field.
  void ExchangeText(int id, std::string& value, bool saveAndValidate);
  std::string GetItemText(int id) const;
  void SetItemText(int id, const std::string& text);

 private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR HandleInitDialog();
  // The dialog's own keys, for the modal loop's message filter.
  static LRESULT CALLBACK MessageFilter(int code, WPARAM wParam, LPARAM lParam);
  bool TranslateAccelerator(MSG& msg);

  UINT m_templateId;
  HWND m_parent;
  HWND m_hwnd = nullptr;
  bool m_ending = false;
  bool m_placedByTemplate = false;
  UINT m_acceleratorsId = 0;
  HACCEL m_accelerators = nullptr;  // a resource's table: the system frees it with the module
};

}  // namespace platform
