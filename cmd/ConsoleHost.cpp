// ConsoleHost: the console program's side of a printer job: a message-only window that answers
// the worker's reports on the main thread, a progress line, and the cancel request of Ctrl+C.
#include "cmd/ConsoleHost.h"

#include "cmd/ConsoleLine.h"

namespace {

constexpr const char* kWindowClass = "TrellumCmdHost";

}  // namespace

bool ConsoleHost::Create() {
  WNDCLASSEXA windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = &ConsoleHost::WindowProc;
  windowClass.hInstance = ::GetModuleHandleA(nullptr);
  windowClass.lpszClassName = kWindowClass;
  // A second host in the process finds the class registered already.
  if (!::RegisterClassExA(&windowClass) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  m_window.reset(
      ::CreateWindowExA(0, kWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, windowClass.hInstance, this));
  return static_cast<bool>(m_window);
}

bool ConsoleHost::IsHostWindow(HWND window) {
  char name[64] = {};
  return window && ::GetClassNameA(window, name, sizeof name) > 0 && lstrcmpiA(name, kWindowClass) == 0;
}

void ConsoleHost::ShowProgressOn(ConsoleLine* line, const std::string& label) {
  m_pProgressLine = line && line->IsConsole() ? line : nullptr;
  m_strLabel = label;
}

void ConsoleHost::RequestCancel() {
  m_bCancelled = true;
  // Wakes the loop, in case the job is between reports.
  if (m_window) ::PostMessageA(m_window.get(), WM_NULL, 0, 0);
}

INT_PTR ConsoleHost::RunModal(platform::Mutex& startLock) {
  if (!m_window) return -1;
  m_nResult = 0;
  OpenReports(true);
  m_bGateReleased = true;
  startLock.Unlock();
  // The worker's sent reports are handled inside GetMessage; its posted end arrives as a message.
  MSG message;
  while (m_nResult == 0) {
    const BOOL got = ::GetMessageA(&message, nullptr, 0, 0);
    if (got == 0 || got == -1) {
      // WM_QUIT or a broken queue: the job is told to stop and the run counts as cancelled.
      m_bCancelled = true;
      m_nResult = IDCANCEL;
      break;
    }
    ::DispatchMessageA(&message);
  }
  OpenReports(false);
  return m_nResult;
}

void ConsoleHost::OpenReports(bool open) {
  platform::SlimLockHold hold(m_reportLock);
  m_bReportsOpen = open;
  m_nRange = 0;
  m_nPosition = 0;
  if (!open && m_pProgressLine) m_pProgressLine->ClearProgress();
}

LRESULT ConsoleHost::AnswerOnWorker(WPARAM code, LPARAM value) {
  platform::SlimLockHold hold(m_reportLock);
  return m_bReportsOpen ? AnswerReport(code, value) : 0;
}

LRESULT CALLBACK ConsoleHost::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const CREATESTRUCTA* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  ConsoleHost* host = reinterpret_cast<ConsoleHost*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (message == WM_PROGRESS_REPORT && host) return host->AnswerReport(wParam, lParam);
  if (message == WM_NCDESTROY) ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
  return ::DefWindowProcA(hwnd, message, wParam, lParam);
}

void ConsoleHost::OnReportStep() {
  ++m_nPosition;
  DrawProgress();
}

void ConsoleHost::OnReportRange(int steps) {
  m_nRange = steps;
  m_nPosition = 0;
  DrawProgress();
}

void ConsoleHost::DrawProgress() {
  if (!m_pProgressLine) return;
  const int percent = m_nRange > 0 ? static_cast<int>(100LL * m_nPosition / m_nRange) : 0;
  m_pProgressLine->ShowProgress(m_strLabel + " " + std::to_string(percent) + "%");
}
