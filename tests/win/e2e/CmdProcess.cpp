// CmdProcess: one run of the real TrellumCmd.exe with its output captured.
#include "CmdProcess.h"

#include <vector>

#include "UiDriver.h"
#include "platform/Unicode.h"

namespace {

// Runs the command-line program as a child process and gives back its exit code and what it wrote.
// The constructor makes a private temporary folder; the Start methods build a command line and go
// through Launch, which keeps the process handle and id that the other methods work on. Redirected
// runs write to the files out and err in that folder, and Finish reads them once the process is
// over. The console methods attach this process to the child's console instead, and
// holdingConsole_ records whether it stays attached between calls. They need a started program,
// since they find the console by its id.
std::string TempPath(const char* prefix) {
  char folder[MAX_PATH];
  ::GetTempPathA(MAX_PATH, folder);
  char file[MAX_PATH];
  ::GetTempFileNameA(folder, prefix, 0, file);
  return file;
}

// The TRUE in the attributes makes the handle inheritable, without which the child could not use
// it as a standard stream. The share mode lets the file be opened again while this handle or the
// child's copy is open.
HANDLE InheritableFile(const std::string& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  return ::CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

// A path from a Unix host is turned into its Wine form: /build/a.exe becomes Z:\build\a.exe. One
// that does not begin with a slash is returned unchanged.
std::string BuiltCmdExe() {
  std::string path = TRELLUM_CMD_EXE;
  if (!path.empty() && path.front() == '/') {
    for (char& c : path) c = c == '/' ? '\\' : c;
    path = "Z:" + path;
  }
  return path;
}

std::string ShiftJisToUtf8(const std::string& text) { return platform::FromCodePage(text, 932); }

// GetTempFileName creates an empty file to reserve the name, so that file has to go before a
// folder can take the same name.
CmdProcess::CmdProcess() : folder_(TempPath("cmd")) {
  ::DeleteFileA(folder_.c_str());
  ::CreateDirectoryA(folder_.c_str(), nullptr);
}

// The program has to be gone before the clean-up: while it holds out and err open they cannot be
// deleted, and a folder that is not empty cannot be removed. TerminateProcess only asks for the
// end, hence the wait after it.
CmdProcess::~CmdProcess() {
  if (process_ && !HasEnded()) {
    ::TerminateProcess(process_.get(), 1);
    ::WaitForSingleObject(process_.get(), 5000);
  }
  if (holdingConsole_) ::FreeConsole();
  ::DeleteFileA((folder_ + "\\out").c_str());
  ::DeleteFileA((folder_ + "\\err").c_str());
  ::RemoveDirectoryA(folder_.c_str());
}

bool CmdProcess::Start(const std::string& arguments, bool ownConsole) {
  return StartRedirected(arguments, ownConsole, nullptr);
}

bool CmdProcess::StartWithOutput(const std::string& arguments, HANDLE output) {
  ::SetHandleInformation(output, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  return StartRedirected(arguments, false, output);
}

// The handles opened here are only this process's copies and are closed on return; the child goes
// on with those it inherited.
bool CmdProcess::StartRedirected(const std::string& arguments, bool ownConsole, HANDLE output) {
  const std::string commandLine = "\"" + BuiltCmdExe() + "\" " + arguments;
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return false;
  platform::Handle input(readEnd);
  // The write end must not be inherited. With a copy of it in the child, the pipe would keep a
  // writer and the child would wait for input without end.
  platform::Handle inputWriter(writeEnd);  // closed at once: the program reads end of input
  ::SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);
  platform::Handle out(InheritableFile(folder_ + "\\out", GENERIC_WRITE, CREATE_ALWAYS));
  platform::Handle err(InheritableFile(folder_ + "\\err", GENERIC_WRITE, CREATE_ALWAYS));
  if (!out || !err) return false;

  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input.get();
  // With a handle from the caller, the file out is still created but stays empty, so Finish
  // reports no output for such a run.
  startup.hStdOutput = output ? output : out.get();
  startup.hStdError = err.get();
  return Launch(commandLine, ownConsole ? CREATE_NEW_CONSOLE : CREATE_NO_WINDOW, startup);
}

bool CmdProcess::StartOnConsole(const std::string& arguments) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  return Launch("\"" + BuiltCmdExe() + "\" " + arguments, CREATE_NEW_CONSOLE, startup);
}

bool CmdProcess::Launch(std::string commandLine, DWORD flags, STARTUPINFOW& startup) {
  // By characters: the names reach the program whole whatever this process's code page.
  std::wstring wide = FromShiftJis(commandLine);
  // CreateProcessW may write into the command line it is given, so it gets a writable,
  // zero-terminated copy.
  std::vector<wchar_t> line(wide.begin(), wide.end());
  line.push_back(L'\0');
  PROCESS_INFORMATION info = {};
  // Handles are inherited only for redirected runs; on a console of its own the child opens its
  // streams there.
  const BOOL inherit = (startup.dwFlags & STARTF_USESTDHANDLES) != 0;
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, inherit, flags, nullptr, nullptr, &startup, &info)) {
    return false;
  }
  process_.reset(info.hProcess);
  platform::Handle thread(info.hThread);
  id_ = info.dwProcessId;
  return true;
}

// A process can be attached to one console at most, so the present one is given up first. The
// program must still be running, and after a failure this process has no console at all.
bool CmdProcess::HoldConsole() {
  ::FreeConsole();
  holdingConsole_ = ::AttachConsole(id_) != FALSE;
  return holdingConsole_;
}

std::wstring CmdProcess::ConsoleScreen() {
  if (!holdingConsole_) {
    ::FreeConsole();
    if (!::AttachConsole(id_)) return std::wstring();
  }
  std::wstring screen;
  platform::Handle output(::CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, 0, nullptr));
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (output && ::GetConsoleScreenBufferInfo(output.get(), &info)) {
    std::vector<wchar_t> row(static_cast<size_t>(info.dwSize.X));
    // Rows are read from the top of the buffer down to the cursor's row, so anything below the
    // cursor is left out.
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
      DWORD read = 0;
      ::ReadConsoleOutputCharacterW(output.get(), row.data(), info.dwSize.X, COORD{0, y}, &read);
      std::wstring line(row.data(), read);
      // Cuts the padding blanks: "ab   " has its last other character at 1 and is erased from 2.
      // For a blank row the search gives npos, and npos + 1 is 0, so the whole row goes.
      line.erase(line.find_last_not_of(L' ') + 1);
      screen += line + L"\n";
    }
  }
  output.reset();
  if (!holdingConsole_) ::FreeConsole();
  return screen;
}

// This ends a hold: the console is released on return, and HoldConsole must be called again to
// keep it.
bool CmdProcess::TypeOnConsole(const std::wstring& keys) {
  holdingConsole_ = false;
  ::FreeConsole();
  if (!::AttachConsole(id_)) return false;
  platform::Handle input(::CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr));
  std::vector<INPUT_RECORD> records;
  // Each character becomes a key press and a release, so "a\r" gives four records. Only the
  // carriage return carries a virtual key code.
  for (wchar_t c : keys) {
    INPUT_RECORD record = {};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = TRUE;
    record.Event.KeyEvent.wRepeatCount = 1;
    record.Event.KeyEvent.wVirtualKeyCode = c == L'\r' ? VK_RETURN : 0;
    record.Event.KeyEvent.uChar.UnicodeChar = c;
    records.push_back(record);
    record.Event.KeyEvent.bKeyDown = FALSE;
    records.push_back(record);
  }
  DWORD written = 0;
  const bool typed = input &&
                     ::WriteConsoleInputW(input.get(), records.data(), static_cast<DWORD>(records.size()), &written) &&
                     written == records.size();
  input.reset();
  ::FreeConsole();
  return typed;
}

// The test's own share of the event it sends. A handler, not SetConsoleCtrlHandler(nullptr,
// TRUE): that flag is inherited by every program started afterwards, and under Wine such a
// program then never sees a Ctrl+C, whatever it asks for.
static BOOL WINAPI IgnoreControlEvent(DWORD) { return TRUE; }

bool CmdProcess::SendCtrlC() {
  // A console held already stays held, so that what it shows can still be read after the end.
  const bool holding = holdingConsole_;
  if (!holding) {
    ::FreeConsole();
    if (!::AttachConsole(id_)) return false;
  }
  static const bool ignoring = ::SetConsoleCtrlHandler(&IgnoreControlEvent, TRUE) != FALSE;
  (void)ignoring;
  // Group 0 means every process on the console, this one included, so the handler has to be in
  // place before this call. True says the event was sent, not that the program reacted.
  const bool sent = ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != FALSE;
  if (!holding) ::FreeConsole();
  return sent;
}

bool CmdProcess::HasEnded() const { return process_ && ::WaitForSingleObject(process_.get(), 0) == WAIT_OBJECT_0; }

// With nothing started, the default result comes back with ended false. After a forced end the
// second wait lets the process finish before its exit code and files are read; the code is then
// the 1 given to TerminateProcess.
CmdResult CmdProcess::Finish(DWORD timeoutMs) {
  CmdResult result;
  if (!process_) return result;
  result.ended = ::WaitForSingleObject(process_.get(), timeoutMs) == WAIT_OBJECT_0;
  if (!result.ended) {
    ::TerminateProcess(process_.get(), 1);
    ::WaitForSingleObject(process_.get(), 5000);
  }
  ::GetExitCodeProcess(process_.get(), &result.exitCode);
  result.out = ReadWholeFile(folder_ + "\\out");
  result.err = ReadWholeFile(folder_ + "\\err");
  return result;
}

// A failed start also shows as ended false, with exit code 0 and no text.
CmdResult RunCmd(const std::string& arguments, DWORD timeoutMs) {
  CmdProcess process;
  if (!process.Start(arguments)) return CmdResult();
  return process.Finish(timeoutMs);
}
