// BackThread: base of a printer job that runs on a worker thread behind the progress dialog.
#include "printer/BackThread.h"

#include "printer/ChannelLibraryScope.h"
#include "printer/ChannelTypes.h"
#include "printer/SlipMemory.h"
#include "printer/ZQPrinter.h"

BackThread::BackThread() { m_startLock.Create(); }

// RunWithProgress has waited for the worker on every path, an exception from the host included.
BackThread::~BackThread() = default;

bool BackThread::RunWithProgress(ProgressHost& host) {
  m_pHost = &host;
  if (!m_startLock.Lock()) return false;

  // Started before the dialog: a worker that cannot start leaves nothing to wait for, and the
  // dialog is never shown.
  if (StartThread() != 0) {
    m_startLock.Unlock();
    return false;
  }

  INT_PTR result = -1;
  try {
    result = host.RunModal(m_startLock);
  } catch (...) {
    // The worker uses this object: it must end before the exception leaves.
    AbandonRun(host);
    WaitForWorker();
    throw;
  }
  // Whatever way the host ended, its report window may still exist on this thread (the
  // console host's does): the worker is told the run is over, and its sends are answered
  // while it ends.
  AbandonRun(host);
  WaitForWorker();
  return result == IDOK;
}

void BackThread::AbandonRun(const ProgressHost& host) {
  m_bAbandoned = true;
  // Let the worker through the gate to give up.
  if (!host.IsStartGateReleased()) m_startLock.Unlock();
}

void BackThread::WaitForWorker() {
  // A report window may still exist on this thread: answer the worker's sends while waiting, so
  // that it reaches its next report, learns that the run is over, and ends. The thread's windows
  // keep painting meanwhile; no other message (the user's input included) is taken.
  HANDLE thread = m_thread.get();
  while (thread &&
         ::MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE | QS_PAINT) == WAIT_OBJECT_0 + 1) {
    MSG message;
    ::PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    while (::PeekMessageA(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE | PM_QS_PAINT)) ::DispatchMessageA(&message);
  }
}

bool BackThread::InitInstance() {
  PassStartGate();
  return false;
}

DWORD BackThread::ExitInstance() { return 0; }

DWORD BackThread::StartThread() {
  return m_thread.Start([this] { return RunWorker(); });
}

bool BackThread::PassStartGate() {
  if (!m_bGateHeld) {
    m_startLock.Lock();
    m_bGateHeld = true;
    m_hwndProgress = m_pHost ? m_pHost->GetReportWindow() : nullptr;
    m_bAnswersOnWorker = m_pHost && m_pHost->AnswersOnWorker();
  }
  return !m_bAbandoned;
}

DWORD BackThread::RunWorker() {
  DWORD code = 0;
  {
    // The job's use of the channel library ends here, before the thread function returns.
    ChannelLibraryScope channelLibrary;
    try {
      InitInstance();
    } catch (...) {
      // A job cut short (an exhausted heap) must still close the dialog; a closing code after
      // the job's own is lost without harm.
      EndProgress(false);
    }
    if (m_bGateHeld) m_startLock.Unlock();
    code = ExitInstance();
  }
  // The host closes only now that the job's channels are closed and its use of the library has
  // ended: a library that takes seconds to let go leaves the progress dialog up, painting and
  // showing that the run is stopping, instead of a window that answers nothing.
  if (m_nEndCode != kNoEnd) PostReport(m_nEndCode, 0);
  return code == STILL_ACTIVE ? 0 : code;
}

LRESULT BackThread::SendReport(WPARAM code, LPARAM value) {
  // After an abandoned run, and after the job's own end, every question is answered "stop".
  if (m_bAbandoned || m_nEndCode != kNoEnd) return 0;
  if (m_bAnswersOnWorker) return m_pHost->AnswerOnWorker(code, value);
  return m_hwndProgress ? ::SendMessageA(m_hwndProgress, WM_PROGRESS_REPORT, code, value) : 0;
}

void BackThread::PostReport(WPARAM code, LPARAM value) {
  if (m_hwndProgress && !m_bAbandoned) ::PostMessageA(m_hwndProgress, WM_PROGRESS_REPORT, code, value);
}

bool BackThread::AskToContinue(WPARAM code, bool endOnCancel) {
  if (SendReport(code, 0) != 0) return true;
  if (endOnCancel) EndProgress(false);
  return false;
}

// Sent, not posted: the dialog's thread handles sent messages before posted ones, so a posted
// range could arrive after the job's first step and reset the bar behind it.
void BackThread::SetProgressRange(int steps) { SendReport(PROGRESS_RANGE, steps); }

bool BackThread::StepProgress(bool endOnCancel) { return AskToContinue(PROGRESS_STEP, endOnCancel); }

bool BackThread::CheckContinue(bool endOnCancel) { return AskToContinue(PROGRESS_QUERY, endOnCancel); }

void BackThread::EndProgress(bool success) {
  // The first end counts; it reaches the host as the worker ends (RunWorker).
  if (m_nEndCode == kNoEnd) m_nEndCode = success ? PROGRESS_END_OK : PROGRESS_END_CANCEL;
}

BinaryData BackThread::ReceiveReply(ZQPrinter& printer, DWORD typeCode, const ReceiveLimits& limits) {
  BinaryData buffer;
  if (limits.attempts < 1) return BinaryData();
  for (int attempts = 0;;) {
    int result = printer.Receive(buffer, limits.timeout, typeCode);
    if (result >= 0) break;
    if (result != ResultNoReply) return BinaryData();
    if (!CheckContinue(false)) return BinaryData();
    if (++attempts >= limits.attempts) return BinaryData();
  }
  UnwrapFromChannel(buffer, typeCode);
  return buffer;
}
