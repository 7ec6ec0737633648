// One copy of the program as far as the instance table sees it: a real main window, registered
// for a printer, kept until the test says quit.
//
//   instance_child <base name> <printer name> <tag> <go event or ->
//
// The test creates the events "<tag>_Armed", "<tag>_Ready", "<tag>_Quit" and "<tag>_Active".
// The copy sets Armed, waits for the go event (when one is named) so that many copies can
// register at the same moment, then registers. Registered: it shows its window without
// activating it, sets Ready and waits for Quit, setting Active whenever its window is
// activated. Not registered: it ends at once with exit code 2, as the program's dialog does.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "app/InstList.h"
#include "platform/Handle.h"

namespace {

enum ExitCode { kQuit = 0, kNotRegistered = 2, kBadUse = 10, kNoGo = 11, kNoQuit = 12 };

// Bounds every wait, so that a copy whose test has gone away ends by itself.
const DWORD kWaitLimit = 120000;

// The window keeps the Active event in its user data.
LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  } else if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE) {
    ::SetEvent(reinterpret_cast<HANDLE>(::GetWindowLongPtrA(window, GWLP_USERDATA)));
  }
  return ::DefWindowProcA(window, message, wParam, lParam);
}

platform::Handle OpenTestEvent(const std::string& name) {
  return platform::Handle(::OpenEventA(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, name.c_str()));
}

HWND CreateMainWindow(const std::string& printer, HANDLE activeEvent) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = ::GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "TrellumInstanceChild";
  ::RegisterClassA(&windowClass);
  return ::CreateWindowExA(0, windowClass.lpszClassName, printer.c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 200, 80,
                           nullptr, nullptr, windowClass.hInstance, activeEvent);
}

// Pumps the window's messages until quit is set.
bool RunUntil(HANDLE quit) {
  for (;;) {
    DWORD result = ::MsgWaitForMultipleObjects(1, &quit, FALSE, kWaitLimit, QS_ALLINPUT);
    if (result == WAIT_OBJECT_0) return true;
    if (result != WAIT_OBJECT_0 + 1) return false;
    MSG message;
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageA(&message);
    }
  }
}

int Run(const std::string& base, const std::string& printer, const std::string& tag, const std::string& go) {
  platform::Handle armed = OpenTestEvent(tag + "_Armed");
  platform::Handle ready = OpenTestEvent(tag + "_Ready");
  platform::Handle quit = OpenTestEvent(tag + "_Quit");
  platform::Handle active = OpenTestEvent(tag + "_Active");
  if (!armed || !ready || !quit || !active) return kBadUse;

  HWND window = CreateMainWindow(printer, active.get());
  if (!window) return kBadUse;
  ::SetEvent(armed.get());
  if (go != "-") {
    platform::Handle goEvent = OpenTestEvent(go);
    if (!goEvent || ::WaitForSingleObject(goEvent.get(), kWaitLimit) != WAIT_OBJECT_0) return kNoGo;
  }

  int code = kNotRegistered;
  {
    InstList list(printer.c_str(), window, base.c_str());
    if (list.IsRegistered()) {
      ::ShowWindow(window, SW_SHOWNOACTIVATE);
      ::SetEvent(ready.get());
      code = RunUntil(quit.get()) ? kQuit : kNoQuit;
    }
  }
  ::DestroyWindow(window);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return kBadUse;
  return Run(argv[1], argv[2], argv[3], argv[4]);
}
