// Test help: drives a running progress dialog from a worker thread, as a job would, and looks
// at its controls; runs a dialog with such a scripted worker, bounded in time.
#include "platform/Unicode.h"
#include "DialogWatch.h"

#include <commctrl.h>

#include "platform/Mutex.h"
#include "platform/ResourceString.h"
#include "platform/Thread.h"
#include "res/resource.h"

bool WaitFor(const std::function<bool()>& cond, DWORD ms) {
  DWORD start = ::GetTickCount();
  while (!cond()) {
    // Unsigned subtraction keeps the elapsed time right when the tick count wraps: from 0xFFFFFFF0
    // to 0x10 gives 0x20, 32 ms. The condition is tested before the clock, so even ms = 0 gives it
    // one try.
    if (::GetTickCount() - start > ms) return false;
    ::Sleep(1);
  }
  return true;
}

LRESULT DialogWatch::Send(WPARAM code, LPARAM value) const {
  return ::SendMessageA(dialog_, WM_PROGRESS_REPORT, code, value);
}

void DialogWatch::Post(WPARAM code, LPARAM value) const { ::PostMessageA(dialog_, WM_PROGRESS_REPORT, code, value); }

int DialogWatch::Pos() const { return static_cast<int>(::SendMessageA(Item(IDC_PROGRESS), PBM_GETPOS, 0, 0)); }

// FALSE asks for the upper limit of the range; TRUE would return the lower one.
int DialogWatch::Upper() const { return static_cast<int>(::SendMessageA(Item(IDC_PROGRESS), PBM_GETRANGE, FALSE, 0)); }

std::string DialogWatch::Text() const {
  wchar_t text[512] = {};
  ::GetWindowTextW(Item(IDC_STATIC_TEXT), text, 512);
  return platform::Utf8(text);
}

bool DialogWatch::CancelEnabled() const { return ::IsWindowEnabled(Item(IDC_BUTTON_CANCEL)) != FALSE; }

bool DialogWatch::CancelHasFocus() const {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  // GetFocus would only see the calling thread's own focus, so the dialog's thread is asked by id.
  return ::GetGUIThreadInfo(::GetWindowThreadProcessId(dialog_, nullptr), &info) &&
         info.hwndFocus == Item(IDC_BUTTON_CANCEL);
}

void DialogWatch::ClickCancel() const { ::SendMessageA(Item(IDC_BUTTON_CANCEL), BM_CLICK, 0, 0); }

void DialogWatch::PostKey(UINT vk) const {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  ::GetGUIThreadInfo(::GetWindowThreadProcessId(dialog_, nullptr), &info);
  HWND target = info.hwndFocus ? info.hwndFocus : dialog_;
  ::PostMessageA(target, WM_KEYDOWN, vk, 1);
  ::PostMessageA(target, WM_KEYUP, vk, 1 | (3u << 30));
}

bool DialogWatch::Flush() const {
  // The text must differ from the one shown, or the wait below would succeed before the posts are
  // handled.
  UINT textId = Text() == platform::LoadResString(IDS_FIRST_ROW) ? IDS_UNDEFINED : IDS_FIRST_ROW;
  Post(PROGRESS_TEXT, static_cast<LPARAM>(textId));
  std::string expected = platform::LoadResString(textId);
  return WaitFor([&] { return Text() == expected; });
}

void DialogWatch::SetRange(LPARAM steps) const {
  Post(PROGRESS_RANGE, steps);
  Flush();
}

void RecordingProgressDlg::OnDestroy() {
  // The bar is read here because child windows still exist while their parent handles WM_DESTROY.
  HWND bar = GetDlgItem(IDC_PROGRESS);
  finalPos = static_cast<int>(::SendMessageA(bar, PBM_GETPOS, 0, 0));
  finalUpper = static_cast<int>(::SendMessageA(bar, PBM_GETRANGE, FALSE, 0));
  ProgressDlg::OnDestroy();
}

ScriptedRun RunScripted(const std::function<void(const DialogWatch&)>& script, UINT textId) {
  ScriptedRun run;
  platform::Mutex gate;
  gate.Create();
  // Taken before the worker starts, so the worker blocks in its own Lock until RunModal lets the
  // gate go.
  gate.Lock();
  RecordingProgressDlg dialog(textId, nullptr);
  DWORD uiThread = ::GetCurrentThreadId();

  platform::Thread worker;
  worker.Start([&]() -> DWORD {
    run.gateReleased = gate.Lock(10000);
    if (run.gateReleased) {
      DialogWatch watch(dialog.GetReportWindow());
      script(watch);
      gate.Unlock();
      if (WaitFor([&] { return !watch.IsOpen(); })) return 0;
    }
    // The modal loop ends on WM_QUIT; nothing else would end a dialog that ignores its codes.
    run.forcedClose = true;
    ::PostThreadMessageA(uiThread, WM_QUIT, 0, 0);
    return 0;
  });
  run.result = dialog.RunModal(gate);
  // The worker writes to run and uses dialog and gate by reference, so it must end before they are
  // read or go out of scope.
  worker.Wait();
  MSG quit;
  // A forced close may post WM_QUIT after the modal loop has already ended. Left in the queue, it
  // would end the next message loop on this thread.
  while (::PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  run.finalPos = dialog.finalPos;
  run.finalUpper = dialog.finalUpper;
  return run;
}
