// ConsoleHost: the console program's side of a printer job: a message-only window that answers
// the worker's reports on the main thread, a progress line, and the cancel request of Ctrl+C.
#pragma once
#include <windows.h>

#include <atomic>
#include <string>

#include "platform/OwnedWindow.h"
#include "platform/SlimLock.h"
#include "printer/ProgressHost.h"

class ConsoleLine;

class ConsoleHost : public ProgressHost {
 public:
  ConsoleHost() = default;
  ConsoleHost(const ConsoleHost&) = delete;
  ConsoleHost& operator=(const ConsoleHost&) = delete;

  // Creates the window on the calling thread, which then runs every job's reports. False when
  // it cannot be created.
  bool Create();
  HWND GetWindow() const { return m_window.get(); }
  // True for a console host's window, of this process or another.
  static bool IsHostWindow(HWND window);

  // While a job runs, a progress line with this label goes to the line when it is a console's.
  void ShowProgressOn(ConsoleLine* line, const std::string& label);

  // From any thread (the console's control handler runs on one of its own): the next step or
  // query of the job answers "stop", and the job then ends with a cancel.
  void RequestCancel();
  bool IsCancelRequested() const override { return m_bCancelled.load(); }

  INT_PTR RunModal(platform::Mutex& startLock) override;
  bool IsStartGateReleased() const override { return m_bGateReleased; }
  HWND GetReportWindow() const override { return m_window.get(); }
  // The console's answers are a flag and a line that has its own lock: the worker asks here,
  // and only the job's end crosses to the window. A report that comes once RunModal has
  // returned answers "stop" and draws nothing.
  bool AnswersOnWorker() const override { return true; }
  LRESULT AnswerOnWorker(WPARAM code, LPARAM value) override;

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void OnReportStep() override;
  void OnReportRange(int steps) override;
  void OnReportEnd(INT_PTR result) override { m_nResult = result; }
  void DrawProgress();
  // Lets the worker's reports in (with the line at 0%) or shuts them out (and erases the line).
  void OpenReports(bool open);

  platform::OwnedWindow m_window;
  std::atomic<bool> m_bCancelled{false};
  bool m_bGateReleased = false;
  INT_PTR m_nResult = 0;  // 0 while the job runs, then IDOK or IDCANCEL
  // The worker's reports against RunModal's start and end.
  platform::SlimLock m_reportLock;
  bool m_bReportsOpen = false;
  int m_nRange = 0;
  int m_nPosition = 0;
  ConsoleLine* m_pProgressLine = nullptr;
  std::string m_strLabel;
};
