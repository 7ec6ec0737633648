// CmdApp: the console program's application object: one command for one printer.
#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cmd/CmdArguments.h"
#include "cmd/ConsoleControl.h"
#include "cmd/ConsoleHost.h"
#include "cmd/ConsoleLine.h"
#include "cmd/ConsoleText.h"
#include "cmd/FleetCommand.h"
#include "cmd/Watchdog.h"
#include "platform/SlimLock.h"
#include "platform/TraceLog.h"

struct PresetRow;
class InstList;

class CmdApp : public ConsoleControlTarget {
 public:
  // newFleet: what runs a command for many printers (/INVENTORY or /ALL).
  explicit CmdApp(NewFleetCommand newFleet);
  ~CmdApp() override;
  CmdApp(const CmdApp&) = delete;
  CmdApp& operator=(const CmdApp&) = delete;

  // Runs the command of the process's command line; the process's exit code.
  int Run(std::string_view commandLine);

  // Ctrl+C or Ctrl+Break, on the console's own thread: cancels the run; nothing more is sent to
  // the printer. At the question, and at a second Ctrl+C, the process ends at once. Once the
  // select command is on its way it is not stopped: the Ctrl+C only adds a line. True: handled.
  bool OnConsoleBreak() override;
  // The console window is closing: the process ends at once, its printer's slot freed first.
  void OnConsoleClose() override;

 private:
  // Where the run stands, for Ctrl+C and the time-out; written under m_decision. From Sending on
  // the select command is on its way, and only its send decides the exit code.
  enum class Stage { Working, Asking, Sending, Sent, Done };

  int RunCommand();
  // /INVENTORY or /ALL: each printer's run as a child process of this program, one report.
  int RunFleet();
  int CheckPrinter();
  int TakeSlot();
  // Gives the printer's slot up; from any thread, also while the program ends at once.
  void FreeSlot();
  int LoadRows(std::vector<PresetRow>& rows);
  int List(const std::vector<PresetRow>& rows);
  int Current(const std::vector<PresetRow>& rows);
  // select and ensure.
  int Select(const std::vector<PresetRow>& rows);
  // The select's channel opened, then its frame handed to the library: 0 when the library took
  // it, else the run's exit code with its line. The channel closes before it returns.
  int SendSelect(int number);
  // The one point where a select is decided, once its channel is open, just before its frame is
  // handed to the library (ZQSend): false when a Ctrl+C or the time-out came first (nothing is
  // sent); true when the command is on its way, which they no longer stop.
  bool BeginSelect();
  // After the select's decision, what a late Ctrl+C or time-out adds: one line on standard
  // error. Runs under m_decision.
  void NoteLate(const std::string& what);
  // What select or ensure did, in the run's format.
  int WriteChoice(const PresetRow* before, const PresetRow& chosen, bool changed);
  // The answer to the question: 1 yes, 0 no, -1 cancelled (Ctrl+C, or the console gave nothing).
  int Confirm(const PresetRow& row);

  void OpenTrace();
  void StartTimeout();
  void OnTimeout();
  // The fleet bounds its printers' runs itself; the watchdog is for its question only.
  void StartFleetTimeout();
  // What is left of /TIMEOUT's bound, which counts from the process's start.
  DWORD TimeLeftMs() const;
  void OnFleetTimeout();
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
  // Ends the process at once, after the trace's line, the line on standard error (if no other
  // came first) and the printer's slot freed. The exit code is code, unless the select command
  // was on its way: then its send's result, or ExitSelectFailed for a send that has not
  // returned. Never returns.
  [[noreturn]] void EndNow(int code, const std::string& traceText, const std::string& what);

  NewFleetCommand m_newFleet;
  CmdArguments m_args;
  console::OutputStream m_out;
  console::OutputStream m_err;
  ConsoleLine m_errLine;  // every write to standard error
  ConsoleHost m_host;
  platform::TraceLog m_trace;
  Watchdog m_watchdog;

  ULONGLONG m_ullStart = 0;  // when the process began (GetTickCount64)

  platform::SlimLock m_decision;  // the Ctrl+C handler and the time-out against the run's own thread
  std::atomic<Stage> m_stage{Stage::Working};
  std::atomic<int> m_nSentCode{0};   // the send's exit code, from Stage::Sent on
  FleetCommand* m_pFleet = nullptr;  // while a fleet runs, for Ctrl+C; guarded by m_decision
  const char* m_pszWaitingFor = "the start";
  std::atomic<int> m_nBreaks{0};
  std::atomic<bool> m_bTimedOut{false};  // before the select's decision only
  std::atomic<bool> m_bLineWritten{false};

  platform::SlimLock m_slotGuard;  // the run's thread against a program ending at once
  std::unique_ptr<InstList> m_pSlot;

  // Last: the console handler stops reaching this object before anything of it is destroyed.
  ConsoleControl m_console{*this};
};
