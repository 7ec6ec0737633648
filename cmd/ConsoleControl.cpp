// ConsoleControl: the process's console control handler, routed to one target while it lives.
#include "cmd/ConsoleControl.h"

namespace {

// A console handler takes no context, so the route is the one process-wide state here. Both are
// trivially destroyed: nothing of them ends before the process does.
SRWLOCK g_routeLock = SRWLOCK_INIT;
ConsoleControlTarget* g_pTarget = nullptr;

}  // namespace

ConsoleControl::ConsoleControl(ConsoleControlTarget& target) {
  ::AcquireSRWLockExclusive(&g_routeLock);
  g_pTarget = &target;
  ::ReleaseSRWLockExclusive(&g_routeLock);
  // A process started in a new process group ignores Ctrl+C until it asks for it.
  ::SetConsoleCtrlHandler(nullptr, FALSE);
  ::SetConsoleCtrlHandler(&ConsoleControl::Dispatch, TRUE);
}

ConsoleControl::~ConsoleControl() {
  // Waits for a handler call inside the target.
  ::AcquireSRWLockExclusive(&g_routeLock);
  g_pTarget = nullptr;
  ::ReleaseSRWLockExclusive(&g_routeLock);
}

BOOL WINAPI ConsoleControl::Dispatch(DWORD event) {
  const bool isBreak = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
  if (!isBreak && event != CTRL_CLOSE_EVENT) return FALSE;
  ::AcquireSRWLockShared(&g_routeLock);
  BOOL handled = isBreak ? TRUE : FALSE;
  if (g_pTarget) {
    if (isBreak) {
      handled = g_pTarget->OnConsoleBreak() ? TRUE : FALSE;
    } else {
      g_pTarget->OnConsoleClose();
    }
  }
  ::ReleaseSRWLockShared(&g_routeLock);
  return handled;
}
