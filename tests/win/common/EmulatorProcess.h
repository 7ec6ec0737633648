// EmulatorProcess: a printer emulator started by a test, and the mapping that leads ZQAPI.dll to it.
#pragma once
#include <string>
#include <vector>

#include "platform/Handle.h"

// Starts emulator.exe (found as TRELLUM_EMULATOR names it, else as emulator\emulator.exe in the
// test program's folder or one above it) in a folder of its own under %TEMP%. The emulator
// writes the mapping file there, and ZQAPI_INI is set to it for this process and every program
// it starts afterwards, so our ZQAPI.dll, wherever it lies, reaches this emulator.
//
// The emulator ends when stop() closes its standard input, when the test process ends (its
// input closes then too), or after five minutes at the latest. Its byte logs and state file
// stay until the object is destroyed, so a test can stop it, read them, or start it again with
// the presets as the last run left them.
class EmulatorProcess {
 public:
  EmulatorProcess() = default;
  ~EmulatorProcess();
  EmulatorProcess(const EmulatorProcess&) = delete;
  EmulatorProcess& operator=(const EmulatorProcess&) = delete;

  // Serves one printer described by a printer file's text (code page 932, see
  // docs/zqapi-and-emulator.md), with extra emulator options such as {"--fault", "delay-ms=50"}.
  // Returns the port, or 0 with the reason in lastError().
  int start(const std::string& printerFileText, const std::vector<std::string>& options = {});
  // The same for several printers: printer i is the i-th text.
  int start(const std::vector<std::string>& printerFileTexts, const std::vector<std::string>& options = {});
  // Stops the emulator and waits (bounded) for it to end. Nothing happens when none runs.
  void stop();

  // Every byte the printer received on its channels of that type so far, in arrival order. A
  // send's bytes are there once the library's ZQSend has returned.
  std::string readLog(unsigned long typeCode, int printer = 0) const;

  int port() const { return port_; }
  const std::string& folder() const { return folder_; }
  std::string mappingFile() const { return folder_ + "\\ZQAPI.ini"; }
  // What the emulator wrote to its standard output and error.
  std::string output() const;
  const std::string& lastError() const { return lastError_; }

 private:
  bool MakeFolder();
  bool Launch(const std::vector<std::string>& arguments);
  bool WaitForPort();
  // Keeps the reason (with the emulator's output) for lastError() and stops the emulator.
  bool Fail(const std::string& why);

  std::string folder_;
  platform::Handle process_;
  platform::Handle input_;  // the write end of the emulator's standard input
  int port_ = 0;
  std::string lastError_;
};
