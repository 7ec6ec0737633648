// The real Trellum.exe, started by a test as the printer's status tool starts it.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <utility>

#include "platform/Handle.h"

// Waits until condition holds, looking again every few milliseconds and handling this thread's
// own messages meanwhile; false when timeoutMs passed first.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs);

class TrellumProcess {
 public:
  explicit TrellumProcess(std::string exePath) : exePath_(std::move(exePath)) {}
  // Ends a program that is still running, so that no test leaves one behind.
  ~TrellumProcess();
  TrellumProcess(const TrellumProcess&) = delete;
  TrellumProcess& operator=(const TrellumProcess&) = delete;

  // Starts the program with the text that follows its name on the command line. It inherits
  // this process's environment (ZQAPI_INI leads its ZQAPI.dll to the test's emulator).
  bool Start(const std::string& arguments);
  // Starts it for one printer: /P printer /O port /M model, each value quoted.
  bool StartFor(const std::string& printer, const std::string& port, const std::string& model);

  // The program's visible top-level dialog window with that caption (code page 932), once it
  // has come; null when it did not come within timeoutMs.
  HWND WaitForWindow(const std::string& caption, DWORD timeoutMs) const;
  // The same without waiting.
  HWND FindWindowByCaption(const std::string& caption) const;

  // Watches the program until it ends (at most timeoutMs): true when it ended without a visible
  // top-level window seen while it ran.
  bool EndsUnseen(DWORD timeoutMs) const;

  bool WaitForExit(DWORD timeoutMs) const;
  bool HasEnded() const;
  DWORD ExitCode() const;
  DWORD Id() const { return id_; }
  DWORD ThreadId() const { return threadId_; }

 private:
  std::string exePath_;
  platform::Handle process_;
  platform::Handle thread_;
  DWORD id_ = 0;
  DWORD threadId_ = 0;
};
