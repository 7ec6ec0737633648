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
  INT_PTR DoModal();
  void EndDialog(INT_PTR result);
  HWND GetSafeHwnd() const { return hwnd_; }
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

  // Data exchange of a control's text with a field.
  void ExchangeText(int id, std::string& value, bool saveAndValidate);
  std::string GetItemText(int id) const;
  void SetItemText(int id, const std::string& text);

 private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR HandleInitDialog();

  UINT templateId_;
  HWND parent_;
  HWND hwnd_ = nullptr;
  bool ending_ = false;
};

}  // namespace platform
