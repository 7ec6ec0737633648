// FleetRun: one command for many printers: each printer's ordinary single run as a child
// process, at most /PARALLEL at once, within one time bound, and one report of them all.
#include "fleet/FleetRun.h"

#include <psapi.h>

#include <algorithm>

#include "fleet/ChildCommandLine.h"
#include "cmd/ConsoleLine.h"
#include "cmd/ConsoleText.h"
#include "cmd/ErrorLine.h"
#include "fleet/FleetPrinters.h"
#include "cmd/PresetOutput.h"
#include "platform/ArgumentQuoting.h"
#include "platform/TraceLog.h"
#include "platform/Unicode.h"
#include "platform/Utf8.h"

namespace {

// How often the run looks at Ctrl+C and the time-out while children run.
constexpr DWORD kPollMs = 100;
// A child's own bound ends this long before the fleet's: its time-out's grace of a second and its
// process's end.
constexpr ULONGLONG kChildEndMs = 1500;
// After the fleet's time-out or a second Ctrl+C, which its children received too, what they get
// to end themselves with their own exit codes before the run ends them.
constexpr ULONGLONG kEndMomentMs = 2000;
// How long a child ended by force is waited for.
constexpr DWORD kKillWaitMs = 1000;
// The status of a process that the system's default Ctrl+C handler ended: the event came before
// the program had set up its own, so its run had not begun.
constexpr DWORD kControlCExit = 0xC000013A;

std::string ModulePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) return platform::Utf8(std::wstring_view(path.data(), length));
    path.resize(path.size() * 2);
  }
}

bool Selects(const CmdArguments& args) { return args.verb == CmdVerb::Select || args.verb == CmdVerb::Ensure; }

// What a select or ensure whose run ended without its own word can say about the printer.
std::string SelectUnknown(const CmdArguments& args) {
  return Selects(args) ? "; whether the select went out is not known" : "";
}

// The row of a run that ended without a line of its own: a crash, or an end from outside.
FleetRow WordlessRow(const CmdArguments& args, const FleetPrinter& printer, DWORD code) {
  if (code == kControlCExit) return MakeEndedRow(printer, ExitCancelled, "cancelled before the run started");
  char status[16];
  ::wsprintfA(status, "0x%08lX", code);
  const std::string what = code >= 0xC0000000 ? std::string("the run crashed (exception ") + status + ")"
                                              : "the run ended with exit code " + std::to_string(code) + " and no line";
  return MakeEndedRow(printer, code, what + SelectUnknown(args));
}

std::string PresetWanted(const CmdArguments& args) {
  if (args.TakesOwnPresets()) return "each printer's own preset";
  return "preset " + (args.number >= 0 ? std::to_string(args.number) : "\"" + args.presetName + "\"");
}

}  // namespace

struct FleetRun::Running {
  size_t index;
  const FleetPrinter* printer;
  std::unique_ptr<ChildProcess> child;
};

FleetRun::FleetRun(const CmdArguments& args, ULONGLONG start, const console::OutputStream& out, ConsoleLine& errLine,
                   platform::TraceLog& trace)
    : m_args(args), m_out(out), m_errLine(errLine), m_trace(trace), m_strProgram(ModulePath()), m_ullStart(start) {
  if (m_args.timeoutSeconds > 0) m_ullDeadline = m_ullStart + static_cast<ULONGLONG>(m_args.timeoutSeconds) * 1000;
}

bool FleetRun::OnBreak() {
  if (m_bAsking) return false;
  if (m_nBreaks.fetch_add(1) == 0) {
    m_trace.Write("user: Ctrl+C; the fleet starts no more printers");
    m_bCancelled = true;
  } else {
    m_trace.Write("user: Ctrl+C again; every printer's run ends at once");
    m_bEndNow = true;
  }
  return true;
}

bool FleetRun::OnTimeUp() {
  m_bTimeUp = true;
  return m_bAsking;
}

int FleetRun::Run() {
  PrinterListRead list(m_args);
  return Run(list);
}

int FleetRun::Run(PrinterListRead& list) {
  std::vector<FleetPrinter> printers;
  if (int code = ReadPrinters(list, printers)) return code;
  m_trace.Write("fleet: " + std::to_string(printers.size()) + " printers, " + std::to_string(m_args.parallel) +
                " at once" + (m_job.IsValid() ? "" : "; no job object, children are ended one by one"));
  // A check (/WHATIF) asks nothing: its children send nothing.
  if ((m_args.verb == CmdVerb::Select || m_args.verb == CmdVerb::Ensure) && !m_args.yes && !m_args.whatIf) {
    const int answer = Confirm(printers);
    if (answer < 0 && m_bCancelled) return Fail(ExitCancelled, "cancelled; nothing was selected");
    if (answer < 0 && (m_bTimedOut || m_bTimeUp)) {
      return Fail(ExitTimedOut,
                  "timed out after " + std::to_string(m_args.timeoutSeconds) + " s; nothing was selected");
    }
    if (answer < 0) return ExitUsage;
    if (answer == 0) return Fail(ExitUsage, "nothing was selected");
  }
  const std::vector<FleetRow> rows = RunAll(m_args, printers, true);
  ClearProgress();
  switch (m_args.format) {
    case OutputFormat::Text:
      m_out.WriteUtf8(FormatFleetTable(m_args.verb, rows, m_args.whatIf));
      break;
    case OutputFormat::Csv:
      m_out.WriteUtf8(FormatFleetCsv(m_args.verb, rows, m_args.whatIf));
      break;
    case OutputFormat::Json:
      m_out.WriteUtf8(FormatFleetJson(m_args.verb, rows, m_args.whatIf));
      break;
  }
  PROCESS_MEMORY_COUNTERS memory = {};
  memory.cb = sizeof memory;
  const bool measured = ::K32GetProcessMemoryInfo(::GetCurrentProcess(), &memory, sizeof memory);
  m_trace.Write("fleet: done after " + std::to_string(::GetTickCount64() - m_ullStart) + " ms" +
                (measured ? "; peak working set " + std::to_string(memory.PeakWorkingSetSize / 1024) + " KB" : ""));
  if (m_out.GetFailure() != 0) {
    return Fail(ExitOutputFailed,
                "writing the output failed (system error " + std::to_string(m_out.GetFailure()) + ")");
  }
  // A printer whose run reached the end of its share of the bound: the run timed out.
  const bool timedOut = m_bTimedOut || std::any_of(rows.begin(), rows.end(), [](const FleetRow& row) {
                          return row.exitCode == static_cast<unsigned long>(ExitTimedOut);
                        });
  const int code = FleetExitCode(rows, timedOut, m_bCancelled);
  if (code == ExitTimedOut) Fail(code, "timed out after " + std::to_string(m_args.timeoutSeconds) + " s");
  if (code == ExitCancelled) Fail(code, "cancelled; no printer's run was started after it");
  return code;
}

int FleetRun::ReadPrinters(PrinterListRead& list, std::vector<FleetPrinter>& printers) {
  while (!list.Wait(kPollMs)) {
    CheckDeadline();
    if (m_bCancelled)
      return Fail(ExitCancelled, "cancelled while the printer list was read; nothing was sent to any printer");
    if (m_bTimedOut) {
      return Fail(ExitTimedOut, "timed out after " + std::to_string(m_args.timeoutSeconds) +
                                    " s waiting for the printer list; nothing was sent to any printer");
    }
  }
  std::string error;
  const int code = list.Take(printers, error);
  return code == ExitDone ? code : Fail(code, error);
}

int FleetRun::Confirm(const std::vector<FleetPrinter>& printers) {
  if (!console::InputIsConsole()) {
    Fail(ExitUsage, std::string(CmdVerbWord(m_args.verb)) +
                        " asks before it acts: give /YES when standard input is not a console");
    return -1;
  }
  std::string question;
  if (m_args.verb == CmdVerb::Ensure) {
    // What would change: each printer's current preset, read as current reads it.
    CmdArguments current = m_args;
    current.verb = CmdVerb::Current;
    const std::vector<FleetRow> rows = RunAll(current, printers, true);
    ClearProgress();
    if (m_bCancelled || m_bTimedOut) return -1;
    size_t change = 0;
    size_t unknown = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
      const FleetRow& row = rows[i];
      const CmdArguments wanted = CommandFor(m_args, printers[i]);
      if (!printers[i].failedExit.empty() && m_args.TakesOwnPresets()) {
        ++unknown;  // its row has nothing to put back
      } else if (row.exitCode == ExitNoSuchPreset) {
        ++change;  // none is current
      } else if (!Succeeded(row) || row.result.items.empty()) {
        ++unknown;
      } else {
        const JsonValue& preset = row.result.items.front();
        const bool same = wanted.number >= 0 ? preset.TextOf("number") == std::to_string(wanted.number)
                                             : utf8::EqualNoCase(preset.TextOf("name"), wanted.presetName);
        if (!same) ++change;
      }
    }
    question = "Make " + PresetWanted(m_args) + " current on " + std::to_string(change) + " of " +
               std::to_string(printers.size()) + " printers" +
               (unknown ? " (" + std::to_string(unknown) + " could not be read)" : "") + "? [y/N] ";
  } else {
    question = "Select " + PresetWanted(m_args) + " on " + std::to_string(printers.size()) + " printers? [y/N] ";
  }
  m_bAsking = true;
  if (m_bCancelled || m_bTimeUp) {
    m_bAsking = false;
    return -1;
  }
  m_errLine.Ask(question);
  std::string answer;
  const bool typed = console::ReadConsoleLine(answer);
  m_errLine.Answered();
  m_bAsking = false;
  m_trace.Write(typed ? "user answered \"" + answer + "\"" : "user gave no answer");
  if (!typed) {
    m_bCancelled = true;
    return -1;
  }
  return console::IsYes(answer) ? 1 : 0;
}

std::vector<FleetRow> FleetRun::RunAll(const CmdArguments& args, const std::vector<FleetPrinter>& printers,
                                       bool showProgress) {
  std::vector<FleetRow> rows(printers.size());
  std::vector<Running> running;
  m_nDone = 0;
  m_nFailed = 0;
  size_t next = 0;
  while (next < printers.size() || !running.empty()) {
    CheckDeadline();
    while (!StopStarting() && next < printers.size() && running.size() < static_cast<size_t>(args.parallel)) {
      StartNext(args, printers[next], next, running, rows);
      ++next;
    }
    if (StopStarting()) {
      // Nothing more is sent to any printer: the rest never start.
      for (; next < printers.size(); ++next) {
        Finished(rows, next,
                 m_bCancelled ? MakeEndedRow(printers[next], ExitCancelled, "cancelled before the run started")
                              : MakeEndedRow(printers[next], ExitTimedOut, "timed out before the run started"));
      }
    }
    Collect(args, running, rows);
    if ((m_bEndNow || m_bTimedOut) && m_ullKillAt == 0) m_ullKillAt = ::GetTickCount64() + kEndMomentMs;
    if (m_ullKillAt != 0 && ::GetTickCount64() >= m_ullKillAt) EndRunning(args, running, rows);
    if (showProgress) ShowProgress(m_nDone, printers.size(), m_nFailed);
  }
  return rows;
}

void FleetRun::Finished(std::vector<FleetRow>& rows, size_t index, FleetRow row) {
  ++m_nDone;
  if (!Succeeded(row)) ++m_nFailed;
  const ULONGLONG elapsed = ::GetTickCount64() - m_ullStart;
  if (!m_bFirstRow) {
    m_bFirstRow = true;
    m_trace.Write("fleet: first row after " + std::to_string(elapsed) + " ms");
  }
  m_trace.Write("fleet: printer \"" + row.target.printer + "\" ended with exit code " + std::to_string(row.exitCode) +
                " after " + std::to_string(elapsed) + " ms");
  rows[index] = std::move(row);
}

void FleetRun::StartNext(const CmdArguments& args, const FleetPrinter& printer, size_t index,
                         std::vector<Running>& running, std::vector<FleetRow>& rows) {
  if (args.TakesOwnPresets() && !printer.failedExit.empty()) {
    Finished(rows, index,
             MakeEndedRow(printer, ExitNoSuchPreset,
                          "no preset to put back: the inventory's row is of a run that failed (exit code " +
                              printer.failedExit + "); nothing was sent"));
    return;
  }
  auto child = std::make_unique<ChildProcess>();
  const std::string line = platform::JoinCommandLine(m_strProgram, ChildArguments(args, printer, ChildSeconds()));
  if (DWORD error = child->Start(line, m_job)) {
    Finished(rows, index,
             MakeEndedRow(printer, ExitLoadFailed,
                          "the printer's run could not be started (system error " + std::to_string(error) + ")"));
    return;
  }
  // A Ctrl+C or the time-out that came while the child was made: it would miss it, so it never runs.
  CheckDeadline();
  if (StopStarting()) {
    child->Terminate(ExitCancelled, kKillWaitMs);
    Finished(rows, index,
             m_bCancelled ? MakeEndedRow(printer, ExitCancelled, "cancelled before the run started")
                          : MakeEndedRow(printer, ExitTimedOut, "timed out before the run started"));
    return;
  }
  child->Resume();
  running.push_back({index, &printer, std::move(child)});
}

void FleetRun::Collect(const CmdArguments& args, std::vector<Running>& running, std::vector<FleetRow>& rows) {
  if (running.empty()) return;
  std::vector<HANDLE> handles;
  for (const Running& r : running) handles.push_back(r.child->GetProcess());
  const DWORD wait = ::WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, kPollMs);
  if (wait >= WAIT_OBJECT_0 + handles.size()) return;
  // Every child that has ended by now, not only the first the wait saw.
  for (auto it = running.begin(); it != running.end();) {
    if (!it->child->HasEnded()) {
      ++it;
      continue;
    }
    std::string out;
    std::string err;
    const DWORD code = it->child->Finish(out, err);
    // A check's "would change" is an answer, not a run that ended without its word.
    const bool wordless = code != 0 && code != ExitWouldChange && err.empty();
    Finished(rows, it->index,
             wordless ? WordlessRow(args, *it->printer, code) : MakeFleetRow(args.verb, *it->printer, code, out, err));
    it = running.erase(it);
  }
}

void FleetRun::EndRunning(const CmdArguments& args, std::vector<Running>& running, std::vector<FleetRow>& rows) {
  if (running.empty()) return;
  // 8 and 130 say that nothing was sent: a select that may have gone out is 5, as in a single run.
  const unsigned long code = Selects(args) ? ExitSelectFailed : m_bEndNow ? ExitCancelled : ExitTimedOut;
  const std::string ended =
      m_bEndNow ? "cancelled; a second Ctrl+C ended the run at once" : "timed out; the run was ended";
  if (m_job.IsValid()) ::TerminateJobObject(m_job.get(), code);
  for (Running& r : running) {
    const DWORD failure = r.child->Terminate(code, kKillWaitMs);
    const std::string what = failure ? ended + ", but it could not be ended (system error " + std::to_string(failure) +
                                           ") and may still be running"
                                     : ended;
    Finished(rows, r.index, MakeEndedRow(*r.printer, code, what + SelectUnknown(args)));
  }
  running.clear();
}

void FleetRun::CheckDeadline() {
  if (m_bTimedOut || m_ullDeadline == 0 || ::GetTickCount64() < m_ullDeadline) return;
  m_bTimedOut = true;
  m_trace.Write("fleet: timed out after " + std::to_string(m_args.timeoutSeconds) + " s; no more printers start");
}

int FleetRun::ChildSeconds() const {
  if (m_ullDeadline == 0) return 0;
  const ULONGLONG now = ::GetTickCount64();
  const ULONGLONG left = m_ullDeadline > now ? m_ullDeadline - now : 0;
  // Whole seconds, so that the child's own end comes before the fleet's; at least one.
  return left >= kChildEndMs + 1000 ? static_cast<int>((left - kChildEndMs) / 1000) : 1;
}

void FleetRun::ShowProgress(size_t done, size_t total, size_t failed) {
  if (!m_errLine.IsConsole()) return;
  const std::string line = "Printers: " + std::to_string(done) + " of " + std::to_string(total) + " done, " +
                           std::to_string(failed) + " failed";
  if (line == m_strProgress) return;
  m_strProgress = line;
  m_errLine.ShowProgress(line);
}

void FleetRun::ClearProgress() {
  m_errLine.ClearProgress();
  m_strProgress.clear();
}

int FleetRun::Fail(int code, const std::string& what) {
  m_trace.Write("failed (" + std::to_string(code) + "): " + what);
  m_errLine.WriteLine(CmdErrorLine(what) + "\r\n");
  return code;
}
