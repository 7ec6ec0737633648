// FleetRun: one command for many printers: each printer's ordinary single run as a child
// process, at most /PARALLEL at once, within one time bound, and one report of them all.
#pragma once
#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "fleet/ChildProcess.h"
#include "cmd/CmdArguments.h"
#include "cmd/FleetCommand.h"
#include "fleet/FleetReport.h"
#include "fleet/Inventory.h"

class ConsoleLine;
class PrinterListRead;
namespace console {
class OutputStream;
}
namespace platform {
class TraceLog;
}

class FleetRun : public FleetCommand {
 public:
  // Standard error is written through errLine only, so that no line lands inside the progress
  // line or the question.
  // The run's time bound counts from start (GetTickCount64), the moment the run began.
  FleetRun(const CmdArguments& args, ULONGLONG start, const console::OutputStream& out, ConsoleLine& errLine,
           platform::TraceLog& trace);
  // Reads the printer list (within the bound, and Ctrl+C ends the run there), asks first where
  // the command needs it, runs every printer, writes the report; the fleet's exit code. This
  // process never calls the printer's library: the children do.
  int Run(PrinterListRead& list);
  // The same with the command line's printers.
  int Run() override;

  // Ctrl+C, from the console's thread. The children got the same event from the shared console
  // and cancel as single runs do; the fleet starts no more. A second one ends every child at
  // once. False: the program is at the question and ends at once.
  bool OnBreak() override;
  // The fleet's time is out, from the watchdog's thread. The fleet bounds its printers' runs
  // itself; true when it is at the question, which no bound reaches, so that the program has to
  // end there.
  bool OnTimeUp() override;

 private:
  struct Running;

  // The inventory's or /ALL's printers; 0, or the run's exit code with its line written.
  int ReadPrinters(PrinterListRead& list, std::vector<FleetPrinter>& printers);
  std::vector<FleetRow> RunAll(const CmdArguments& args, const std::vector<FleetPrinter>& printers, bool showProgress);
  void StartNext(const CmdArguments& args, const FleetPrinter& printer, size_t index, std::vector<Running>& running,
                 std::vector<FleetRow>& rows);
  // Waits (bounded) for a child to end; collects the rows of those that did.
  void Collect(const CmdArguments& args, std::vector<Running>& running, std::vector<FleetRow>& rows);
  // After the time-out's or a second Ctrl+C's moment: every child still running is ended, its
  // row says what is known.
  void EndRunning(const CmdArguments& args, std::vector<Running>& running, std::vector<FleetRow>& rows);
  // A printer's row is in: counted for the progress line and traced.
  void Finished(std::vector<FleetRow>& rows, size_t index, FleetRow row);
  void CheckDeadline();
  // A child's own /TIMEOUT: the seconds left of the bound less what the child needs to end
  // itself before it; 0 without a bound.
  int ChildSeconds() const;
  bool StopStarting() const { return m_bCancelled || m_bTimedOut; }
  // The question of select and ensure without /YES: 1 yes, 0 no, -1 refused (no console) or
  // cancelled.
  int Confirm(const std::vector<FleetPrinter>& printers);
  void ShowProgress(size_t done, size_t total, size_t failed);
  void ClearProgress();
  int Fail(int code, const std::string& what);

  const CmdArguments& m_args;
  const console::OutputStream& m_out;
  ConsoleLine& m_errLine;
  platform::TraceLog& m_trace;
  std::string m_strProgram;
  ChildJob m_job;
  ULONGLONG m_ullStart = 0;
  ULONGLONG m_ullDeadline = 0;  // 0: no bound
  ULONGLONG m_ullKillAt = 0;    // after the time-out or a second Ctrl+C: the end of the children's moment
  bool m_bTimedOut = false;
  bool m_bFirstRow = false;
  std::string m_strProgress;  // the progress line on screen
  size_t m_nDone = 0;
  size_t m_nFailed = 0;
  std::atomic<int> m_nBreaks{0};
  std::atomic<bool> m_bCancelled{false};
  std::atomic<bool> m_bEndNow{false};
  std::atomic<bool> m_bAsking{false};
  std::atomic<bool> m_bTimeUp{false};  // the watchdog's word; with m_bAsking, one of the two sees the other
};
