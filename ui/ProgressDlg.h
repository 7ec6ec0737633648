// ProgressDlg: the modal progress dialog that a worker thread drives with WM_PROGRESS_REPORT.
#pragma once
#include <windows.h>
#include <string>

#include "platform/Button.h"
#include "platform/Dialog.h"
#include "platform/DialogDpiScaler.h"
#include "platform/Mutex.h"
#include "platform/ProgressBar.h"
#include "printer/ProgressHost.h"

// Shows a status text, a bar and a Cancel button. It closes only on the worker's codes 2 and 3;
// Cancel (the button or Escape) only records the request, which the answers then carry.
class ProgressDlg : public platform::Dialog, public ProgressHost {
 public:
  ProgressDlg(UINT textId, HWND parent);

  // Runs the dialog; its initialisation releases startLock, which the caller holds locked.
  // Returns IDOK, IDCANCEL, or -1 when the dialog could not be shown.
  INT_PTR RunModal(platform::Mutex& startLock) override;

  // Whether the start gate was released, i.e. the window came up. Read on the owner's thread.
  bool IsStartGateReleased() const override { return m_bGateReleased; }
  // The window that reports go to; set once, before the gate is released, and kept after the
  // window has gone (sends to it then answer 0, posts are lost).
  HWND GetReportWindow() const override { return m_hwndReport; }

 protected:
  void DoDataExchange(bool saveAndValidate) override;
  BOOL OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND control) override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  // Enter does not close the dialog: only the worker does.
  void OnOK() override {}
  // Escape asks to cancel, like the Cancel button.
  void OnCancel() override;

 private:
  bool IsCancelRequested() const override { return m_bCancelled != FALSE; }
  void OnReportStep() override;
  void OnReportRange(int steps) override;
  void OnReportEnd(INT_PTR result) override;
  void OnReportText(UINT id) override;
  void OnCancelButton();
  // A step moves the bar at once but paints it at most every kBarPaintMs: painting per step
  // cost the dialog's thread more than the rest of a load. The bar shows its true position
  // whenever it is painted.
  void DeferBarPaint();
  void PaintBarNow();

  int m_nRange = 0;
  BOOL m_bCancelled = FALSE;
  platform::Mutex* m_pStartLock = nullptr;
  bool m_bGateReleased = false;
  HWND m_hwndReport = nullptr;
  bool m_bBarPaintDeferred = false;
  platform::Button m_btnCancel;
  platform::ProgressBar m_progress;
  std::string m_strText;
  platform::DialogDpiScaler m_dpiScaler;
};
