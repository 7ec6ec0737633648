// CmdApp: the console program's application object: one command for one printer.
#pragma once
#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "cmd/CmdArguments.h"
#include "cmd/ConsoleHost.h"
#include "cmd/ConsoleText.h"
#include "cmd/Watchdog.h"
#include "platform/TraceLog.h"

struct PresetRow;
class InstList;
class FleetRun;

class CmdApp {
 public:
  CmdApp();
  CmdApp(const CmdApp&) = delete;
  CmdApp& operator=(const CmdApp&) = delete;

  // Runs the command of the process's command line; the process's exit code.
  int Run(std::string_view commandLine);

  // Ctrl+C or Ctrl+Break, on the console's own thread: cancels the run; nothing more is sent to
  // the printer. At the question, and at a second Ctrl+C, the process ends at once. True:
  // handled.
  bool OnConsoleBreak();

 private:
  // Where the run stands, for Ctrl+C and the time-out; guarded by m_decision.
  enum class Stage { Working, Asking, Sending, Done };

  int RunCommand();
  // /INVENTORY or /ALL: each printer's run as a child process of this program, one report.
  int RunFleet();
  int CheckPrinter();
  int TakeSlot(const InstList& slot);
  int LoadRows(std::vector<PresetRow>& rows);
  int List(const std::vector<PresetRow>& rows);
  int Current(const std::vector<PresetRow>& rows);
  // select and ensure.
  int Select(const std::vector<PresetRow>& rows);
  // What select or ensure did, in the run's format.
  int WriteChoice(const PresetRow* before, const PresetRow& chosen, bool changed);
  // The answer to the question: 1 yes, 0 no, -1 cancelled (Ctrl+C, or the console gave nothing).
  int Confirm(const PresetRow& row);

  void OpenTrace();
  void StartTimeout();
  void OnTimeout();
  // What the run waits for now, for the time-out's line.
  void WaitingFor(const char* what);
  void WriteRows(const std::vector<PresetRow>& rows);
  // A failed write to standard output: ExitOutputFailed, else code.
  int CheckOutput(int code);
  // One line on standard error naming the printer, and the trace; returns code. The run's first
  // such line is its only one.
  int Fail(int code, const std::string& what);
  // The run was cancelled: by Ctrl+C (ExitCancelled, with what) or by the time-out.
  int Cancelled(const char* what);
  bool WriteFailureLine(const std::string& what);
  // Ends the process at once with code, after the trace's line and (if no other came first) the
  // line on standard error. Never returns.
  [[noreturn]] void EndNow(int code, const std::string& traceText, const std::string& what);

  CmdArguments m_args;
  console::OutputStream m_out;
  console::OutputStream m_err;
  ConsoleHost m_host;
  platform::TraceLog m_trace;
  Watchdog m_watchdog;

  std::mutex m_decision;  // the Ctrl+C handler and the time-out against the run's own thread
  Stage m_stage = Stage::Working;
  FleetRun* m_pFleet = nullptr;  // while a fleet runs, for Ctrl+C
  const char* m_pszWaitingFor = "the start";
  std::atomic<int> m_nBreaks{0};
  std::atomic<bool> m_bTimedOut{false};
  std::atomic<bool> m_bLineWritten{false};
};
