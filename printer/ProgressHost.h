// ProgressHost: what runs on the owner's thread while a BackThread job works, and the report
// message the job sends it.
#pragma once
#include <windows.h>

#include "platform/Mutex.h"

// The worker's report to the host's window: wParam a code below, lParam its value. A number
// of the application's own range: WM_USER + 1 is the dialog manager's DM_SETDEFID.
constexpr UINT WM_PROGRESS_REPORT = WM_APP + 1;

enum ProgressCode : WPARAM {
  PROGRESS_STEP = 0,        // sent: one step; answers 1, or 0 once cancelled
  PROGRESS_RANGE = 1,       // posted: range 0 to lParam, position 0
  PROGRESS_END_OK = 2,      // posted: bar full, closes with IDOK
  PROGRESS_END_CANCEL = 3,  // posted: closes with IDCANCEL
  PROGRESS_QUERY = 4,       // sent: answers 1, or 0 once cancelled
  PROGRESS_TEXT = 5,        // shows the string resource lParam
};

// The owner's side of a run: the progress dialog in the program, a windowless host elsewhere.
class ProgressHost {
 public:
  virtual ~ProgressHost() = default;
  // Runs until the job's closing code arrives. Releases startLock, which the caller holds
  // locked, once the report window is up. IDOK, IDCANCEL, or -1 when it could not start.
  virtual INT_PTR RunModal(platform::Mutex& startLock) = 0;
  // Whether RunModal released the start gate. Read on the owner's thread.
  virtual bool IsStartGateReleased() const = 0;
  // Where WM_PROGRESS_REPORT goes; set before the gate is released and kept afterwards.
  virtual HWND GetReportWindow() const = 0;

  // A host whose answers and hooks are safe on the worker's thread says so: the job then asks
  // it there (AnswerOnWorker) instead of sending each step across threads, which costs the
  // system a round of messages per step. Only the job's end still comes through the window.
  // The dialog draws its bar on its own thread and answers there.
  virtual bool AnswersOnWorker() const { return false; }
  virtual LRESULT AnswerOnWorker(WPARAM code, LPARAM value) { return AnswerReport(code, value); }

 protected:
  // The answer to one WM_PROGRESS_REPORT, the same for every host: a step or a query answers
  // 1, or 0 once IsCancelRequested; the rest answer 0. What the host shows or does for a
  // report goes to the hooks.
  LRESULT AnswerReport(WPARAM code, LPARAM value);

  virtual bool IsCancelRequested() const { return false; }
  virtual void OnReportStep() {}
  virtual void OnReportRange(int) {}
  // The job's end: IDOK or IDCANCEL.
  virtual void OnReportEnd(INT_PTR) {}
  virtual void OnReportText(UINT) {}
};
