// CmdApp: the console program's application object: one command for one printer.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "cmd/CmdArguments.h"
#include "cmd/ConsoleHost.h"
#include "cmd/ConsoleText.h"
#include "platform/TraceLog.h"

struct PresetRow;

class CmdApp {
 public:
  CmdApp();
  CmdApp(const CmdApp&) = delete;
  CmdApp& operator=(const CmdApp&) = delete;

  // Runs the command of the process's command line; the process's exit code.
  int Run(std::string_view commandLine);

  // Ctrl+C or Ctrl+Break, on the console's own thread: cancels the load. True: handled, the
  // process goes on to end by itself.
  bool OnConsoleBreak();

 private:
  int RunCommand();
  int CheckPrinter();
  int LoadRows(std::vector<PresetRow>& rows);
  int List(const std::vector<PresetRow>& rows);
  int Current(const std::vector<PresetRow>& rows);
  int Select(const std::vector<PresetRow>& rows);
  bool Confirm(const PresetRow& row);

  void OpenTrace();
  void WriteRows(const std::vector<PresetRow>& rows);
  // One line on standard error naming the printer, and the trace; returns code.
  int Fail(int code, const std::string& what);

  CmdArguments m_args;
  console::OutputStream m_out;
  console::OutputStream m_err;
  ConsoleHost m_host;
  platform::TraceLog m_trace;
};
