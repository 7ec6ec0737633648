// ProgressDlg: the modal progress dialog that a worker thread drives with WM_PROGRESS_REPORT.
#include "ui/ProgressDlg.h"

#include "platform/ResourceString.h"
#include "res/resource.h"

namespace {

// The bar's paint timer: at most this often during a run of steps (well under the time in
// which a user sees a bar stall).
constexpr UINT_PTR kBarPaintTimer = 1;
constexpr UINT kBarPaintMs = 50;

}  // namespace

ProgressDlg::ProgressDlg(UINT textId, HWND parent)
    : platform::Dialog(IDD_PROGRESS_DIALOG, parent), m_strText(platform::LoadResString(textId)) {}

INT_PTR ProgressDlg::RunModal(platform::Mutex& startLock) {
  m_pStartLock = &startLock;
  return DoModal();
}

void ProgressDlg::DoDataExchange(bool saveAndValidate) {
  m_btnCancel.Attach(GetDlgItem(IDC_BUTTON_CANCEL));
  m_progress.Attach(GetDlgItem(IDC_PROGRESS));
  ExchangeText(IDC_STATIC_TEXT, m_strText, saveAndValidate);
}

BOOL ProgressDlg::OnInitDialog() {
  platform::Dialog::OnInitDialog();
  m_dpiScaler.Attach(GetHwnd(), GetCreatedDpi(), GetOpeningDpi());
  m_hwndReport = GetHwnd();
  if (m_pStartLock && !m_bGateReleased) {
    m_bGateReleased = true;
    m_pStartLock->Unlock();  // from here on the worker may report
  }
  return TRUE;  // the focus goes to the Cancel button
}

bool ProgressDlg::OnCommand(WORD id, WORD code, HWND control) {
  if (id == IDC_BUTTON_CANCEL && code == BN_CLICKED) {
    OnCancelButton();
    return true;
  }
  return platform::Dialog::OnCommand(id, code, control);
}

bool ProgressDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (message == WM_TIMER && wParam == kBarPaintTimer) {
    PaintBarNow();
    result = 0;
    return true;
  }
  if (message == WM_DPICHANGED) {
    // The dialog moved to a monitor of another DPI: its controls and font follow.
    m_dpiScaler.Rescale(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
    result = 0;
    return true;
  }
  if (message == platform::kMessageGetDpiScaledSize) {
    result = m_dpiScaler.GetScaledSize(static_cast<UINT>(wParam), *reinterpret_cast<SIZE*>(lParam)) ? TRUE : FALSE;
    return true;
  }
  if (message != WM_PROGRESS_REPORT) return false;
  result = AnswerReport(wParam, lParam);
  return true;
}

void ProgressDlg::OnCancel() {
  if (!m_bCancelled) OnCancelButton();
}

void ProgressDlg::OnReportStep() {
  DeferBarPaint();
  m_progress.StepIt();
}

void ProgressDlg::OnReportRange(int steps) {
  PaintBarNow();
  m_progress.SetRange(0, LOWORD(steps));
  m_progress.SetStep(1);
  m_progress.SetPos(0);
  m_nRange = steps;
}

void ProgressDlg::OnReportEnd(INT_PTR result) {
  PaintBarNow();
  if (result == IDOK) m_progress.SetPos(m_nRange);
  EndDialog(result);
}

void ProgressDlg::OnReportText(UINT id) {
  m_strText = platform::LoadResString(id);
  UpdateData(false);
}

void ProgressDlg::OnCancelButton() {
  m_strText = platform::LoadResString(IDS_CANCELLING);
  m_btnCancel.Enable(false);
  UpdateData(false);
  m_bCancelled = TRUE;
}

void ProgressDlg::DeferBarPaint() {
  if (m_bBarPaintDeferred) return;
  m_progress.SetRedraw(false);
  if (!::SetTimer(GetHwnd(), kBarPaintTimer, kBarPaintMs, nullptr)) {
    m_progress.SetRedraw(true);  // no timer to paint it later: paint every step as before
    return;
  }
  m_bBarPaintDeferred = true;
}

void ProgressDlg::PaintBarNow() {
  if (!m_bBarPaintDeferred) return;
  m_bBarPaintDeferred = false;
  ::KillTimer(GetHwnd(), kBarPaintTimer);
  m_progress.SetRedraw(true);
}
