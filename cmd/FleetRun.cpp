// FleetRun: one command for many printers: each printer's ordinary single run as a child
// process, at most /PARALLEL at once, within one time bound, and one report of them all.
#include "cmd/FleetRun.h"

#include <psapi.h>

#include <algorithm>

#include "cmd/ChildCommandLine.h"
#include "cmd/ConsoleLine.h"
#include "cmd/ConsoleText.h"
#include "cmd/PresetOutput.h"
#include "platform/ArgumentQuoting.h"
#include "platform/TraceLog.h"
#include "platform/Unicode.h"
#include "platform/Utf8.h"

namespace {

constexpr const char* kProgram = "TrellumCmd";
// How often the run looks at Ctrl+C and the time-out while children run.
constexpr DWORD kPollMs = 100;
// After the fleet's time-out each child ends on its own bound (the same instant, rounded up to a
// second) plus that run's own grace of a second; one still running after this is ended.
constexpr ULONGLONG kChildGraceMs = 2500;

// A path that does not fit makes the call return the full buffer size, so only a smaller length is
// complete. The buffer doubles until then: 260, 520, 1040 characters. A failed call returns 0 and
// gives an empty path.
std::string ModulePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) return platform::Utf8(std::wstring_view(path.data(), length));
    path.resize(path.size() * 2);
  }
}

std::string PresetWanted(const CmdArguments& args) {
  return args.nameGiven ? "\"" + args.presetName + "\"" : std::to_string(args.number);
}

}  // namespace

// One child under way. index is its printer's place in the rows, needed because children end in
// any order; printer points into the list given to RunAll, which must stay unchanged until RunAll
// returns.
struct FleetRun::Running {
  size_t index;
  const FleetPrinter* printer;
  std::unique_ptr<ChildProcess> child;
};

FleetRun::FleetRun(const CmdArguments& args, const console::OutputStream& out, ConsoleLine& errLine,
                   platform::TraceLog& trace)
    : m_args(args), m_out(out), m_errLine(errLine), m_trace(trace), m_strProgram(ModulePath()) {}

// Runs on the console's thread, so it only sets flags, which RunAll acts on in its next round. The
// counter's old value tells the presses apart: 0 stops further starts, 1 or more also ends the
// running children. A press at the question is not counted.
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
  // Set before m_bAsking is read, while Confirm raises m_bAsking before it reads m_bTimeUp:
  // whichever comes second sees the other.
  m_bTimeUp = true;
  return m_bAsking;
}

// Asks where the verb needs it, runs all printers, writes the report to standard output, and only
// then turns the rows into an exit code. A timed-out or cancelled run therefore still reports
// every printer.
int FleetRun::Run(const std::vector<FleetPrinter>& printers) {
  m_ullStart = ::GetTickCount64();
  if (m_args.timeoutSeconds > 0) m_ullDeadline = m_ullStart + static_cast<ULONGLONG>(m_args.timeoutSeconds) * 1000;
  m_trace.Write("fleet: " + std::to_string(printers.size()) + " printers, " + std::to_string(m_args.parallel) +
                " at once" + (m_job.IsValid() ? "" : "; no job object, children are ended one by one"));
  // A check (/WHATIF) asks nothing: its children send nothing.
  if ((m_args.verb == CmdVerb::Select || m_args.verb == CmdVerb::Ensure) && !m_args.yes && !m_args.whatIf) {
    // Below 0 means that no answer came, 0 is a no and 1 a yes. Cancel is tested before the
    // time-out, so it wins when both happened.
    const int answer = Confirm(printers);
    if (answer < 0 && m_bCancelled) return Fail(ExitCancelled, "cancelled; nothing was selected");
    if (answer < 0 && (m_bTimedOut || m_bTimeUp)) {
      return Fail(ExitTimedOut,
                  "timed out after " + std::to_string(m_args.timeoutSeconds) + " s; nothing was selected");
    }
    // What remains is standard input that is no console; Confirm has already written that line.
    if (answer < 0) return ExitUsage;
    if (answer == 0) return Fail(ExitUsage, "nothing was selected");
  }
  const std::vector<FleetRow> rows = RunAll(m_args, printers, true);
  // Standard output and standard error may share one console, so the progress line has to go
  // before the report starts.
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
  // Incomplete output outranks the printers' results: the caller gets ExitOutputFailed even if
  // every run succeeded. A pipe closed by its reader does not count as a failure here.
  if (m_out.GetFailure() != 0) {
    return Fail(ExitOutputFailed,
                "writing the output failed (system error " + std::to_string(m_out.GetFailure()) + ")");
  }
  const int code = FleetExitCode(rows, m_bTimedOut, m_bCancelled);
  if (code == ExitTimedOut) Fail(code, "timed out after " + std::to_string(m_args.timeoutSeconds) + " s");
  if (code == ExitCancelled) Fail(code, "cancelled; no printer's run was started after it");
  return code;
}

// Returns 1 for yes, 0 for any other answer and -1 when none was got. For ensure it first runs
// current on every printer, within the same time bound, to say how many would change.
int FleetRun::Confirm(const std::vector<FleetPrinter>& printers) {
  if (!console::InputIsConsole()) {
    Fail(ExitUsage, std::string(m_args.verb == CmdVerb::Ensure ? "ensure" : "select") +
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
    for (const FleetRow& row : rows) {
      // Having no current preset is a readable state that ensure would change, so this exit code
      // is tested before the general failure check, which would count it as unknown.
      if (row.exitCode == ExitNoSuchPreset) {
        ++change;  // none is current
      } else if (!Succeeded(row) || row.result.items.empty()) {
        ++unknown;
      } else {
        const JsonValue& preset = row.result.items.front();
        // Names match whatever their case; numbers are compared as text. With 10 printers, 3 of
        // them on another preset and 1 unreadable, the question says "on 3 of 10 printers (1 could
        // not be read)".
        const bool same = m_args.nameGiven ? utf8::EqualNoCase(preset.TextOf("name"), m_args.presetName)
                                           : preset.TextOf("number") == std::to_string(m_args.number);
        if (!same) ++change;
      }
    }
    question = "Make preset " + PresetWanted(m_args) + " current on " + std::to_string(change) + " of " +
               std::to_string(printers.size()) + " printers" +
               (unknown ? " (" + std::to_string(unknown) + " could not be read)" : "") + "? [y/N] ";
  } else {
    question = "Select preset " + PresetWanted(m_args) + " on " + std::to_string(printers.size()) + " printers? [y/N] ";
  }
  // From here on OnBreak and OnTimeUp tell their callers to end the program, since nothing can
  // interrupt the read below by a flag. The check that follows catches a cancel or time-out noted
  // before.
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
    // End of input counts as a cancel, so Run reports ExitCancelled and not a "no".
    m_bCancelled = true;
    return -1;
  }
  return answer == "y" || answer == "Y" || answer == "yes" || answer == "YES" || answer == "Yes" ? 1 : 0;
}

// Returns one row per printer, in the order of printers. Each round fills the free places, waits
// briefly for children to end, and then applies a cancel or the time bound. The loop ends once
// every printer was started or given up and no child is left.
std::vector<FleetRow> FleetRun::RunAll(const CmdArguments& args, const std::vector<FleetPrinter>& printers,
                                       bool showProgress) {
  std::vector<FleetRow> rows(printers.size());
  std::vector<Running> running;
  // An ensure comes through here twice, for its check and for the real run, so the counts start
  // again.
  m_nDone = 0;
  m_nFailed = 0;
  size_t next = 0;
  while (next < printers.size() || !running.empty()) {
    CheckDeadline();
    // The stop test is repeated before each start because Ctrl+C arrives on another thread. A
    // child that fails to start takes no place: with /PARALLEL 4 and one failed start among the
    // first four, a fifth printer starts in the same round.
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
    // Comes before the forced endings below, so that a child that ended by itself by then keeps
    // its real result.
    Collect(running, rows);
    if (m_bEndNow) EndRunning(running, rows, ExitCancelled, "cancelled; a second Ctrl+C ended the run at once");
    if (m_bTimedOut && ::GetTickCount64() >= m_ullKillAt) {
      EndRunning(running, rows, ExitTimedOut, "timed out; the run was ended");
    }
    if (showProgress) ShowProgress(m_nDone, printers.size(), m_nFailed);
  }
  return rows;
}

// Called once for each printer, whether its run ended, was ended, failed to start or never began;
// the progress counts rely on that.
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
  // The move comes last, since the trace line above still reads the row.
  rows[index] = std::move(row);
}

void FleetRun::StartNext(const CmdArguments& args, const FleetPrinter& printer, size_t index,
                         std::vector<Running>& running, std::vector<FleetRow>& rows) {
  auto child = std::make_unique<ChildProcess>();
  // The child gets the time left now, not the whole bound: of 60 s, one started after 45.2 s gets
  // 15.
  const std::string line = platform::JoinCommandLine(m_strProgram, ChildArguments(args, printer, SecondsLeft()));
  if (DWORD error = child->Start(line, m_job)) {
    Finished(rows, index,
             MakeEndedRow(printer, ExitLoadFailed,
                          "the printer's run could not be started (system error " + std::to_string(error) + ")"));
    return;
  }
  // The child object sits behind a pointer, so it stays where it is when the vector grows or
  // erases.
  running.push_back({index, &printer, std::move(child)});
}

// Also sets the pace of RunAll's loop: the wait lasts at most kPollMs, so that a cancel or the
// time bound is noticed while no child ends.
void FleetRun::Collect(std::vector<Running>& running, std::vector<FleetRow>& rows) {
  if (running.empty()) return;
  std::vector<HANDLE> handles;
  for (const Running& r : running) handles.push_back(r.child->GetProcess());
  const DWORD wait = ::WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, kPollMs);
  // Holds for a wait that ran out and for one that failed; both leave the children to the next
  // round.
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
    Finished(rows, it->index, MakeFleetRow(*it->printer, code, out, err));
    it = running.erase(it);
  }
}

// Ends all running children and gives each the same row. Their output is still taken by Finish but
// then dropped, because a run cut short has no result to trust.
void FleetRun::EndRunning(std::vector<Running>& running, std::vector<FleetRow>& rows, unsigned long code,
                          const std::string& what) {
  if (running.empty()) return;
  if (m_job.IsValid()) ::TerminateJobObject(m_job.get(), code);
  for (Running& r : running) {
    // Needed when there is no job object, where this call alone ends the child.
    r.child->Terminate(code);
    std::string out;
    std::string err;
    r.child->Finish(out, err);
    Finished(rows, r.index, MakeEndedRow(*r.printer, code, what));
  }
  running.clear();
}

void FleetRun::CheckDeadline() {
  // A deadline of 0 means no bound. m_bTimedOut, once set, keeps the kill time and the trace line
  // from being made twice.
  if (m_bTimedOut || m_ullDeadline == 0 || ::GetTickCount64() < m_ullDeadline) return;
  m_bTimedOut = true;
  // Counted from the deadline, not from now: with a bound of 60 s, children still running 62.5 s
  // after the start are ended.
  m_ullKillAt = m_ullDeadline + kChildGraceMs;
  m_trace.Write("fleet: timed out after " + std::to_string(m_args.timeoutSeconds) + " s; no more printers start");
}

// Rounds up, so 1500 ms left gives 2 s and a child's bound does not fall before the fleet's. Past
// the deadline it returns 1, because 0 stands for no bound.
int FleetRun::SecondsLeft() const {
  if (m_ullDeadline == 0) return 0;
  const ULONGLONG now = ::GetTickCount64();
  if (now >= m_ullDeadline) return 1;
  return static_cast<int>((m_ullDeadline - now + 999) / 1000);
}

void FleetRun::ShowProgress(size_t done, size_t total, size_t failed) {
  if (!m_errLine.IsConsole()) return;
  const std::string line = "Printers: " + std::to_string(done) + " of " + std::to_string(total) + " done, " +
                           std::to_string(failed) + " failed";
  // RunAll calls this every round, up to ten times a second while it waits, so an unchanged line
  // is not written again.
  if (line == m_strProgress) return;
  m_strProgress = line;
  m_errLine.ShowProgress(line);
}

void FleetRun::ClearProgress() {
  m_errLine.ClearProgress();
  // Forgets the text as well: the line is gone from the screen, and the same text must be drawn
  // again if it comes next.
  m_strProgress.clear();
}

// Hands code back so that a caller can report and return in one statement. The line end is part of
// the text because WriteLine adds none.
int FleetRun::Fail(int code, const std::string& what) {
  m_trace.Write("failed (" + std::to_string(code) + "): " + what);
  m_errLine.WriteLine(std::string(kProgram) + ": " + what + "\r\n");
  return code;
}
