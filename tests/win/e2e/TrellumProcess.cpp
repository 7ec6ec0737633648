// The real Trellum.exe, started by a test as the printer's status tool starts it.
#include "TrellumProcess.h"

#include <vector>

#include "UiDriver.h"

// Starts the program and follows it from outside by its process handle and ids, which Start fills
// in. WaitForWindow and EndsUnseen hand their checks to WaitUntil, which repeats them while
// dispatching the calling thread's messages. WaitForExit blocks on the process handle instead and
// dispatches nothing.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    if (condition()) return true;
    // One last look, for a condition that came true since the look above. The unsigned difference
    // survives the tick count's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
    if (::GetTickCount() - start >= timeoutMs) return condition();
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
  }
}

TrellumProcess::~TrellumProcess() {
  if (process_ && !HasEnded()) {
    ::TerminateProcess(process_.get(), 1);
    ::WaitForSingleObject(process_.get(), 5000);
  }
}

bool TrellumProcess::Start(const std::string& arguments) {
  // By characters: the names reach the program whole whatever this process's code page.
  std::wstring commandLine = FromShiftJis("\"" + exePath_ + "\" " + arguments);
  // CreateProcessW may write to its command line, so it gets a writable, null-terminated copy.
  std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
  line.push_back(L'\0');
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
    return false;
  }
  process_.reset(info.hProcess);
  thread_.reset(info.hThread);
  id_ = info.dwProcessId;
  threadId_ = info.dwThreadId;
  return true;
}

bool TrellumProcess::StartFor(const std::string& printer, const std::string& port, const std::string& model) {
  return Start("/P \"" + printer + "\" /O \"" + port + "\" /M \"" + model + "\"");
}

HWND TrellumProcess::FindWindowByCaption(const std::string& caption) const {
  for (HWND hwnd : TopLevelWindowsOf(id_)) {
    if (::IsWindowVisible(hwnd) && ClassOf(hwnd) == "#32770" && TextOf(hwnd) == caption) return hwnd;
  }
  return nullptr;
}

HWND TrellumProcess::WaitForWindow(const std::string& caption, DWORD timeoutMs) const {
  HWND found = nullptr;
  // The program's end stops the wait too, so an early exit gives null without using up timeoutMs.
  WaitUntil([&] { return (found = FindWindowByCaption(caption)) != nullptr || HasEnded(); }, timeoutMs);
  return found;
}

bool TrellumProcess::EndsUnseen(DWORD timeoutMs) const {
  bool seen = false;
  bool ended = WaitUntil(
      [&] {
        // Once set, seen stays set, so a window that closed again still counts.
        for (HWND hwnd : TopLevelWindowsOf(id_)) seen = seen || ::IsWindowVisible(hwnd);
        return HasEnded();
      },
      timeoutMs);
  return ended && !seen;
}

bool TrellumProcess::WaitForExit(DWORD timeoutMs) const {
  return process_ && ::WaitForSingleObject(process_.get(), timeoutMs) == WAIT_OBJECT_0;
}

bool TrellumProcess::HasEnded() const { return WaitForExit(0); }

DWORD TrellumProcess::ExitCode() const {
  // Stays STILL_ACTIVE (259) when nothing was started, as for a running program.
  DWORD code = STILL_ACTIVE;
  if (process_) ::GetExitCodeProcess(process_.get(), &code);
  return code;
}
