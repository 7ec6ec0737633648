// Test help: runs a program and notes every window it creates and any visible one it has.
#include "WindowWatch.h"

#include <vector>

#include "platform/Handle.h"

namespace {

// The run being watched; the event callback has no context argument of its own.
WatchedRun* g_run = nullptr;

// Runs on the thread that set the hook, while that thread fetches messages, so the count needs no
// lock. Events for objects other than the window itself are left out.
void CALLBACK OnWinEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG idObject, LONG, DWORD, DWORD) {
  if (!g_run || !hwnd || idObject != OBJID_WINDOW) return;
  if (event == EVENT_OBJECT_CREATE) ++g_run->windowsCreated;
}

struct Visible {
  DWORD pid;
  bool seen;
};

BOOL CALLBACK CloseVisible(HWND hwnd, LPARAM param) {
  auto* v = reinterpret_cast<Visible*>(param);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(hwnd, &pid);
  if (pid == v->pid && ::IsWindowVisible(hwnd)) {
    v->seen = true;
    ::PostMessageA(hwnd, WM_CLOSE, 0, 0);
  }
  // TRUE continues the enumeration, so that every visible window of the process is asked to close,
  // not just the first.
  return TRUE;
}

void PumpMessages() {
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
}

}  // namespace

WatchedRun RunWatched(const std::string& commandLine, DWORD timeoutMs) {
  WatchedRun run;
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  std::vector<char> line(commandLine.begin(), commandLine.end());
  line.push_back('\0');
  if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                        nullptr, nullptr, &si, &pi)) {
    return run;
  }
  platform::Handle process(pi.hProcess);
  platform::Handle thread(pi.hThread);
  run.started = true;

  g_run = &run;
  // Set while the process is still suspended: a window created before the hook would not be
  // counted.
  HWINEVENTHOOK hook = ::SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_CREATE, nullptr, OnWinEvent,
                                         pi.dwProcessId, 0, WINEVENT_OUTOFCONTEXT);
  ::ResumeThread(thread.get());

  const DWORD start = ::GetTickCount();
  for (;;) {
    Visible v = {pi.dwProcessId, false};
    ::EnumWindows(CloseVisible, reinterpret_cast<LPARAM>(&v));
    run.sawVisibleWindow = run.sawVisibleWindow || v.seen;
    DWORD elapsed = ::GetTickCount() - start;
    if (elapsed >= timeoutMs) break;
    // Waits at most 5 ms between polls, less near the bound: with timeoutMs 1000 and 997 elapsed,
    // 3 ms. Messages also wake it, so hook events are delivered promptly.
    DWORD wait = ::MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, (timeoutMs - elapsed) < 5 ? (timeoutMs - elapsed) : 5,
                                             QS_ALLINPUT);
    PumpMessages();
    if (wait == WAIT_OBJECT_0) {
      run.ended = true;
      break;
    }
  }
  // A process stopped here gets exit code 1, which a program can also return itself; ended tells
  // the two apart.
  if (!run.ended) ::TerminateProcess(process.get(), 1);
  ::WaitForSingleObject(process.get(), 5000);
  ::GetExitCodeProcess(process.get(), &run.exitCode);
  PumpMessages();  // events the program raised just before it ended
  if (hook) ::UnhookWinEvent(hook);
  // run is a local, so the pointer must not outlive this call.
  g_run = nullptr;
  return run;
}
