// BackThread: base of a printer job that runs on a worker thread behind the progress dialog.
#pragma once
#include <windows.h>

#include <atomic>

#include "platform/Mutex.h"
#include "platform/Thread.h"
#include "printer/BinaryData.h"
#include "printer/ProgressHost.h"

class ZQPrinter;

// How long a reply is waited for: the time-out of one attempt in ms, and how many attempts.
struct ReceiveLimits {
  int timeout = 0;
  int attempts = 0;
};

// A job derives from it and overrides InitInstance. The owner constructs the job and a host
// (the progress dialog), calls RunWithProgress once, and destroys both after it has returned.
class BackThread {
 public:
  BackThread();
  virtual ~BackThread();
  BackThread(const BackThread&) = delete;
  BackThread& operator=(const BackThread&) = delete;

  // On the owner's UI thread: runs the host (the progress dialog) while the job runs on a
  // worker, and returns once both have ended. True when the host ended with IDOK; false for a
  // failure, a cancel, or a worker or host that could not be started (the host is then not
  // run). When the host throws, the job is told to stop and let through the start gate, the
  // worker's end is awaited (its sends answered meanwhile), and the exception goes on.
  bool RunWithProgress(ProgressHost& host);

 protected:
  // The job, on the worker. It first passes the start gate and ends the dialog on every path.
  // Returns false (no message loop runs on the worker).
  virtual bool InitInstance();
  // The worker's exit code; never STILL_ACTIVE.
  virtual DWORD ExitInstance();

  // Starts the worker thread on RunWorker: 0, or the system's error when it refuses.
  virtual DWORD StartThread();

  // Waits until the dialog is up. False when the run was given up because the dialog could
  // not be shown: the job then returns at once without reporting.
  bool PassStartGate();

  // Reports to the dialog. The range, the step and the query are sent and handled before the
  // call returns; the step and the query answer false once the user has asked to cancel, the
  // dialog is gone or the job has ended, and with endOnCancel they then end the job with
  // IDCANCEL. The end (the first one counts) is posted as the worker ends, after the job has
  // closed its channels and let go of the library: the dialog stays up until then.
  void SetProgressRange(int steps);
  bool StepProgress(bool endOnCancel);
  void EndProgress(bool success);
  bool CheckContinue(bool endOnCancel);

  // Receives one reply without its envelope, retrying time-outs up to the limit's attempts while
  // the user has not cancelled. Empty on failure, time-outs or cancel.
  BinaryData ReceiveReply(ZQPrinter& printer, DWORD typeCode, const ReceiveLimits& limits);

  platform::Mutex m_startLock;
  ProgressHost* m_pHost = nullptr;

 private:
  DWORD RunWorker();
  // The owner gives the run up: the job's reports answer "stop" from now on, and a gate the
  // host has not released is released.
  void AbandonRun(const ProgressHost& host);
  // Waits for the worker's end while answering messages it sends to this thread's windows.
  void WaitForWorker();
  LRESULT SendReport(WPARAM code, LPARAM value);
  void PostReport(WPARAM code, LPARAM value);
  bool AskToContinue(WPARAM code, bool endOnCancel);

  static constexpr WPARAM kNoEnd = ~WPARAM(0);
  WPARAM m_nEndCode = kNoEnd;             // the job's end, posted as the worker ends; worker only
  bool m_bGateHeld = false;               // the worker holds the gate; worker only
  std::atomic<bool> m_bAbandoned{false};  // set by the owner, read by the worker
  HWND m_hwndProgress = nullptr;          // copied by the worker when it passes the gate
  bool m_bAnswersOnWorker = false;        // likewise
  platform::Thread m_thread;
};
