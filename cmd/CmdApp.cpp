// CmdApp: the console program's application object: one command for one printer.
#include "cmd/CmdApp.h"

#include <windows.h>

#include <algorithm>

#include "TrellumVersion.h"
#include "app/CommandLine.h"
#include "app/InstList.h"
#include "cmd/ChoiceOutput.h"
#include "cmd/ConsoleHost.h"
#include "cmd/ErrorLine.h"
#include "cmd/PresetChoice.h"
#include "cmd/PresetOutput.h"
#include "platform/ResourceString.h"
#include "printer/ChannelLibraryScope.h"
#include "printer/LoadThread.h"
#include "printer/PresetListing.h"
#include "printer/PresetSelect.h"
#include "res/resource.h"
#include "settings/ProfileCheck.h"
#include "settings/TraceSetting.h"
#include "ui/ResourceValues.h"

namespace {

// After its line, the time-out gives the run this long to close the printer's channel itself;
// a library call that has not returned by then is not waited for.
constexpr DWORD kTimeoutGraceMs = 1000;
// What a way out that ends at once waits for the trace's last lines.
constexpr DWORD kTraceAtEndMs = 250;

// When this process was created, on GetTickCount64's clock: /TIMEOUT counts from there, so that a
// slow start (a fleet's child on a busy machine) is inside the bound. A clock that was set back
// meanwhile counts as no start-up at all; one set forward, as at most kStartUpMs.
constexpr ULONGLONG kStartUpMs = 10000;
ULONGLONG ProcessStartTick() {
  const ULONGLONG now = ::GetTickCount64();
  FILETIME created;
  FILETIME exited;
  FILETIME kernel;
  FILETIME user;
  FILETIME current;
  if (!::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user)) return now;
  ::GetSystemTimeAsFileTime(&current);
  const auto ticks = [](const FILETIME& time) {
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  };
  if (ticks(current) <= ticks(created)) return now;
  const ULONGLONG spent = std::min<ULONGLONG>((ticks(current) - ticks(created)) / 10000, kStartUpMs);
  return spent < now ? now - spent : now;
}

OutputRow ToOutputRow(const PresetRow& row) {
  OutputRow out;
  out.number = row.number;
  out.state = StateName(row.state);
  out.name = row.name;
  out.text = row.text;
  out.paperPathCode = row.paperPathCode;
  out.paperPath = row.paperPath;
  return out;
}

}  // namespace

CmdApp::CmdApp(NewFleetCommand newFleet)
    : m_newFleet(newFleet), m_out(STD_OUTPUT_HANDLE), m_err(STD_ERROR_HANDLE), m_errLine(m_err) {}

CmdApp::~CmdApp() = default;

int CmdApp::Run(std::string_view commandLine) {
  m_ullStart = ProcessStartTick();
  std::string error;
  const bool understood = ParseCmdArguments(SplitArguments(ArgumentText(commandLine)), m_args, error);
  OpenTrace();
  m_trace.Write(std::string(kCmdProgram) + " " TRELLUM_VERSION " started: " + std::string(commandLine));
  int code = ExitUsage;
  if (!understood) {
    m_trace.Write("usage: " + error);
    m_bLineWritten = true;
    m_errLine.WriteLine(CmdErrorLine(error + " (" + kCmdProgram + " /? shows the usage)") + "\r\n");
  } else if (m_args.verb == CmdVerb::Help) {
    m_out.WriteUtf8(CmdUsageText());
    code = CheckOutput(ExitDone);
  } else if (m_args.verb == CmdVerb::Version) {
    m_out.WriteUtf8(CmdVersionText());
    code = CheckOutput(ExitDone);
  } else if (m_args.IsFleet()) {
    code = RunFleet();
  } else {
    StartTimeout();
    // The library's release is part of the run, inside the time-out's bound: a library that
    // hangs in it does not hang the command.
    ChannelLibraryScope channelLibrary;
    code = RunCommand();
    FreeSlot();
    WaitingFor("the printer's library to be released");
  }
  const bool selectDecided = m_stage != Stage::Working && m_stage != Stage::Asking;
  {
    platform::SlimLockHold hold(m_decision);
    m_stage = Stage::Done;
  }
  m_watchdog.Stop();
  if (m_bTimedOut) {
    code = ExitTimedOut;  // its line is out already
  } else if (m_nBreaks > 0 && code != ExitCancelled && !selectDecided) {
    // Every Ctrl+C ends with its code, also one that came after the work was done.
    code = Fail(ExitCancelled, code == ExitDone ? "cancelled after the command had done its work" : "cancelled");
  }
  m_trace.Write(std::string(kCmdProgram) + " ended with exit code " + std::to_string(code));
  return code;
}

bool CmdApp::OnConsoleBreak() {
  {
    platform::SlimLockHold hold(m_decision);
    if (m_pFleet && m_pFleet->OnBreak()) return true;
    if (m_pFleet) {
      // The fleet's question: no printer's run has started, so the program ends here.
      m_bLineWritten = true;
      m_errLine.WriteLine(CmdErrorLine("cancelled; nothing was selected") + "\r\n");
      EndNow(ExitCancelled, "the question is cancelled", std::string());
    }
  }
  if (m_nBreaks.fetch_add(1) > 0) {
    EndNow(ExitCancelled, "user: Ctrl+C again; the program ends at once",
           "cancelled; a second Ctrl+C ended the program at once");
  }
  m_trace.Write("user: Ctrl+C");
  platform::SlimLockHold hold(m_decision);
  switch (m_stage) {
    case Stage::Asking:
      // The question waits in a console read that the run's thread cannot be woken from:
      // nothing is left to close, so the program ends here.
      EndNow(ExitCancelled, "the question is cancelled", "cancelled; nothing was selected");
    case Stage::Sending:
    case Stage::Sent:
      NoteLate("Ctrl+C came");
      return true;
    case Stage::Working:
    case Stage::Done:
      break;
  }
  m_host.RequestCancel();
  return true;
}

void CmdApp::OnConsoleClose() {
  EndNow(ExitCancelled, "the console window is closing; the program ends at once",
         "cancelled; the console window was closed");
}

void CmdApp::OpenTrace() {
  const TraceOpening opening = ::OpenTrace(m_trace, platform::LoadResString(IDS_SETTINGS_KEY), m_args.traceFile);
  if (!opening.Failed()) return;
  // Said once; the run itself goes on as without a trace.
  m_errLine.WriteLine(CmdErrorLine("the trace file \"" + opening.path + "\" " +
                                   platform::TraceLog::Describe(opening.result) + "; the run goes on without a trace") +
                      "\r\n");
}

void CmdApp::StartTimeout() {
  if (m_args.timeoutSeconds <= 0) return;
  m_trace.Write("time-out: " + std::to_string(m_args.timeoutSeconds) + " s");
  m_watchdog.Start(TimeLeftMs(), [this] { OnTimeout(); });
}

void CmdApp::StartFleetTimeout() {
  if (m_args.timeoutSeconds <= 0) return;
  m_trace.Write("time-out: " + std::to_string(m_args.timeoutSeconds) + " s");
  m_watchdog.Start(TimeLeftMs(), [this] { OnFleetTimeout(); });
}

DWORD CmdApp::TimeLeftMs() const {
  const ULONGLONG bound = static_cast<ULONGLONG>(m_args.timeoutSeconds) * 1000;
  const ULONGLONG spent = ::GetTickCount64() - m_ullStart;
  return static_cast<DWORD>(spent < bound ? bound - spent : 0);
}

void CmdApp::OnFleetTimeout() {
  platform::SlimLockHold hold(m_decision);
  if (!m_pFleet || !m_pFleet->OnTimeUp()) return;
  // The question waits in a console read that cannot be woken; no printer's run has started.
  m_bLineWritten = true;
  m_errLine.WriteLine(
      CmdErrorLine("timed out after " + std::to_string(m_args.timeoutSeconds) + " s; nothing was selected") + "\r\n");
  EndNow(ExitTimedOut, "timed out at the question", std::string());
}

void CmdApp::OnTimeout() {
  const std::string after = "after " + std::to_string(m_args.timeoutSeconds) + " s";
  std::string what = "timed out " + after + " waiting for ";
  bool late = false;
  {
    platform::SlimLockHold hold(m_decision);
    switch (m_stage) {
      case Stage::Done:
        return;
      case Stage::Sending:
      case Stage::Sent:
        NoteLate("the time-out ran out " + after + " waiting for " + m_pszWaitingFor);
        late = true;
        break;
      case Stage::Asking:
        m_bTimedOut = true;
        EndNow(ExitTimedOut, "timed out at the question", what + m_pszWaitingFor);
      case Stage::Working:
        m_bTimedOut = true;
        what += m_pszWaitingFor;
        break;
    }
  }
  if (!late) Fail(ExitTimedOut, what);
  // The job stops at its next report and closes the channel as it ends, if the library lets it.
  m_host.RequestCancel();
  if (m_watchdog.WaitForStop(kTimeoutGraceMs)) return;
  EndNow(ExitTimedOut, "the printer's library has not returned; the program ends at once", std::string());
}

void CmdApp::NoteLate(const std::string& what) {
  const bool accepted = m_stage == Stage::Sent && m_nSentCode == ExitDone;
  const std::string outcome = m_stage == Stage::Sending ? "the select command was on its way and was not stopped"
                              : accepted                ? "the select command was sent and accepted"
                                                        : "the select command had been sent";
  m_trace.Write("late: " + what + "; " + outcome);
  m_errLine.WriteLine(PrinterErrorLine(m_args.printer, what + "; " + outcome) + "\r\n");
}

void CmdApp::WaitingFor(const char* what) {
  platform::SlimLockHold hold(m_decision);
  m_pszWaitingFor = what;
}

int CmdApp::RunCommand() {
  m_trace.Write("printer \"" + m_args.printer + "\", port \"" + m_args.port + "\", model \"" + m_args.model + "\"");
  if (int code = CheckPrinter()) return code;

  // One copy per printer: the command holds the printer's slot while it works.
  if (!m_host.Create()) return Fail(ExitLoadFailed, "no window for the printer job could be created");
  if (int code = TakeSlot()) return code;
  if (m_host.IsCancelRequested()) return Cancelled("cancelled; nothing was sent to the printer");

  std::vector<PresetRow> rows;
  if (int code = LoadRows(rows)) return code;
  switch (m_args.verb) {
    case CmdVerb::List:
      return List(rows);
    case CmdVerb::Current:
      return Current(rows);
    case CmdVerb::Select:
    case CmdVerb::Ensure:
      return Select(rows);
    case CmdVerb::Help:
    case CmdVerb::Version:
      break;
  }
  return ExitUsage;
}

int CmdApp::RunFleet() {
  // Ctrl+C and the bound hold from here on, the printer list's reading included.
  const std::unique_ptr<FleetCommand> fleet = m_newFleet(m_args, m_ullStart, m_out, m_errLine, m_trace);
  {
    platform::SlimLockHold hold(m_decision);
    m_pFleet = fleet.get();
    // A Ctrl+C that came while the command line was read.
    if (m_nBreaks > 0) fleet->OnBreak();
  }
  StartFleetTimeout();
  const int code = fleet->Run();
  m_bLineWritten = true;  // the fleet's lines are its own; none names a printer
  platform::SlimLockHold hold(m_decision);
  m_pFleet = nullptr;
  return code;
}

int CmdApp::CheckPrinter() {
  WaitingFor("the model's profile");
  switch (CheckModelProfile(m_args.model)) {
    case ProfileVerdict::Allowed:
      break;
    case ProfileVerdict::NoProfile:
      return Fail(ExitNoProfile, "model \"" + m_args.model + "\" has no profile");
    case ProfileVerdict::NoPresets:
      return Fail(ExitNoProfile, "the profile of model \"" + m_args.model + "\" keeps no presets (SlipMax)");
    case ProfileVerdict::SelectionOff:
      return Fail(ExitNoProfile, "the profile of model \"" + m_args.model + "\" turns paper selection off");
  }
  m_trace.Write("profile found for the model");
  if (!PrinterNameFitsChannelLibrary(m_args.printer)) {
    return Fail(ExitNoChannel, "the printer cannot be reached: its name has no form in the system code page " +
                                   std::to_string(::GetACP()) + ", the only one the channel library takes");
  }
  WaitingFor("the printer's channel list");
  const bool reachable = HasCommandChannel(m_args.printer, &m_trace);
  // A Ctrl+C during the check: the load is not started, so nothing is sent.
  if (m_host.IsCancelRequested()) return Cancelled("cancelled; nothing was sent to the printer");
  if (!reachable) return Fail(ExitNoChannel, "the printer cannot be reached (no command channel)");
  return ExitDone;
}

int CmdApp::TakeSlot() {
  InstList::Refusal refusal = InstList::Refusal::TableUnusable;
  HWND other = nullptr;
  bool elsewhere = false;
  {
    platform::SlimLockHold hold(m_slotGuard);
    m_pSlot =
        std::make_unique<InstList>(m_args.printer.c_str(), m_host.GetWindow(), InstList::kBaseName, false, &m_trace);
    refusal = m_pSlot->GetRefusal();
    other = m_pSlot->GetOtherWindow();
    elsewhere = m_pSlot->IsServedElsewhere();
  }
  switch (refusal) {
    case InstList::Refusal::None:
      return ExitDone;
    case InstList::Refusal::OtherCopy:
      if (elsewhere) {
        return Fail(ExitDialogOpen, "another copy is working on this printer, in another session or for another user");
      }
      if (ConsoleHost::IsHostWindow(other)) {
        return Fail(ExitDialogOpen, "another TrellumCmd is working on this printer");
      }
      return Fail(ExitDialogOpen, "a selection dialog for this printer is open");
    case InstList::Refusal::TableFull:
      return Fail(ExitDialogOpen, "the table of running copies is full (" + std::to_string(InstList::kSlotCount) +
                                      " printers); end a copy and try again");
    case InstList::Refusal::TableUnusable:
      break;
  }
  return Fail(ExitDialogOpen, "the table of running copies cannot be used");
}

void CmdApp::FreeSlot() {
  platform::SlimLockHold hold(m_slotGuard);
  if (m_pSlot) m_pSlot->Free();
}

int CmdApp::LoadRows(std::vector<PresetRow>& rows) {
  SlipMemoryList presets;
  WaitingFor("the presets to load");
  m_host.ShowProgressOn(&m_errLine, "Loading the presets of \"" + m_args.printer + "\"...");
  bool loaded = false;
  {
    LoadThread loader(m_args.printer, m_args.model, presets, ReceiveLimitsFromResources(), &m_trace);
    loaded = loader.RunWithProgress(m_host);
  }
  if (m_host.IsCancelRequested()) return Cancelled("cancelled; the printer's channel is closed");
  if (!loaded) return Fail(ExitLoadFailed, "loading the presets failed");
  rows = DescribePresets(m_args.model, presets, PresetRowTextsFromResources());
  SettleCurrent(rows);
  m_trace.Write("loaded " + std::to_string(presets.size()) + " presets, " + std::to_string(rows.size()) + " rows");
  return ExitDone;
}

int CmdApp::List(const std::vector<PresetRow>& rows) {
  WaitingFor("the output to be written");
  WriteRows(rows);
  return CheckOutput(ExitDone);
}

int CmdApp::Current(const std::vector<PresetRow>& rows) {
  const PresetRow* current = FindCurrentRow(rows);
  if (!current) return Fail(ExitNoSuchPreset, "no preset is current");
  WaitingFor("the output to be written");
  WriteRows({*current});
  return CheckOutput(ExitDone);
}

int CmdApp::Select(const std::vector<PresetRow>& rows) {
  const PresetChoice choice = ChoosePreset(rows, m_args.number, m_args.presetName);
  if (!choice.row) return Fail(ExitNoSuchPreset, choice.refusal);
  const PresetRow* row = choice.row;
  const int number = row->number;
  const PresetRow* before = FindCurrentRow(rows);
  // A check: what a real run would do, judged as ensure judges it; nothing is sent or asked.
  if (m_args.whatIf) {
    const bool change = before != row;
    m_trace.Write("check (/WHATIF): preset " + std::to_string(number) +
                  (change ? " would be selected" : " is current already") + "; nothing sent");
    const int code = WriteChoice(before, *row, change);
    return code == ExitDone && change ? ExitWouldChange : code;
  }
  // ensure: a preset that is current already is left as it is, and nothing is sent.
  if (m_args.verb == CmdVerb::Ensure && before == row) {
    m_trace.Write("preset " + std::to_string(number) + " is current already; nothing sent");
    return WriteChoice(before, *row, false);
  }
  if (!m_args.yes) {
    if (!console::InputIsConsole()) {
      return Fail(ExitUsage, "select asks before it acts: give /YES when standard input is not a console");
    }
    const int answer = Confirm(*row);
    if (answer < 0) return Cancelled("cancelled; nothing was selected");
    if (answer == 0) return Fail(ExitUsage, "preset " + std::to_string(number) + " was not selected");
  }
  if (m_host.IsCancelRequested()) return Cancelled("cancelled; nothing was selected");
  if (const int code = SendSelect(number)) return code;
  m_trace.Write("select command sent for preset " + std::to_string(number) + " and accepted");
  return WriteChoice(before, *row, true);
}

int CmdApp::SendSelect(int number) {
  WaitingFor("the printer's channel list");
  PresetSelect select(m_args.printer, number, &m_trace);
  select.FetchChannels();
  // Until the frame is handed to the library, a cancel or a time-out wins: nothing went out.
  if (m_host.IsCancelRequested()) return Cancelled("cancelled; nothing was selected");
  WaitingFor("the printer's select channel to open");
  const bool opened = select.OpenChannel();
  if (!opened && !m_host.IsCancelRequested() && !m_bTimedOut) {
    return Fail(ExitSelectFailed, "sending the select command for preset " + std::to_string(number) +
                                      " failed: the printer's select channel did not open; nothing was sent");
  }
  if (!opened || !BeginSelect()) return Cancelled("cancelled; nothing was selected");
  const bool sent = select.Send();
  {
    platform::SlimLockHold hold(m_decision);
    m_nSentCode = sent ? ExitDone : ExitSelectFailed;
    m_stage = Stage::Sent;
    m_pszWaitingFor = "the printer's select channel to close";
  }
  if (!sent) {
    return Fail(ExitSelectFailed, "sending the select command for preset " + std::to_string(number) + " failed");
  }
  return ExitDone;
}

int CmdApp::WriteChoice(const PresetRow* before, const PresetRow& chosen, bool changed) {
  WaitingFor("the output to be written");
  ChoiceResult result;
  result.ensure = m_args.verb == CmdVerb::Ensure;
  result.changed = changed;
  result.hasBefore = before != nullptr;
  if (before) result.before = ToOutputRow(*before);
  result.after = ToOutputRow(chosen);
  result.after.state = StateName(PresetState::Current);
  result.whatIf = m_args.whatIf;
  const std::string printer = "\"" + m_args.printer + "\"";
  switch (m_args.format) {
    case OutputFormat::Text:
      // Changed: the library took the frame; whether the printer acted on it, nothing tells.
      m_out.WriteUtf8((m_args.whatIf ? "Check (/WHATIF): preset " : "Preset ") + std::to_string(chosen.number) + " " +
                      chosen.name +
                      (!changed        ? " is already current on " + printer + "; nothing was sent.\r\n"
                       : m_args.whatIf ? ": the select command would be sent to " + printer + "; nothing was sent.\r\n"
                                       : ": the select command was sent to " + printer + " and accepted.\r\n"));
      break;
    case OutputFormat::Csv:
      m_out.WriteUtf8(FormatChoiceCsv(result));
      break;
    case OutputFormat::Json:
      m_out.WriteUtf8(FormatChoiceJson(result));
      break;
  }
  return CheckOutput(ExitDone);
}

bool CmdApp::BeginSelect() {
  platform::SlimLockHold hold(m_decision);
  if (m_host.IsCancelRequested() || m_bTimedOut) return false;
  m_stage = Stage::Sending;
  m_pszWaitingFor = "the select command to be sent";
  return true;
}

int CmdApp::Confirm(const PresetRow& row) {
  {
    platform::SlimLockHold hold(m_decision);
    if (m_host.IsCancelRequested()) return -1;
    m_stage = Stage::Asking;
    m_pszWaitingFor = "the answer to the question";
  }
  m_errLine.Ask("Select " + std::to_string(row.number) + " " + row.name + "? [y/N] ");
  std::string answer;
  const bool typed = console::ReadConsoleLine(answer);
  m_errLine.Answered();
  {
    // A Ctrl+C that came first has ended the program already.
    platform::SlimLockHold hold(m_decision);
    m_stage = Stage::Working;
  }
  // A console read ends without a line only for Ctrl+C (or a console gone): no answer.
  if (!typed) {
    m_trace.Write("user gave no answer");
    return -1;
  }
  m_trace.Write("user answered \"" + answer + "\"");
  return console::IsYes(answer) ? 1 : 0;
}

void CmdApp::WriteRows(const std::vector<PresetRow>& rows) {
  std::vector<OutputRow> out;
  for (const PresetRow& row : rows) out.push_back(ToOutputRow(row));
  switch (m_args.format) {
    case OutputFormat::Text:
      m_out.WriteUtf8(FormatTable(out));
      break;
    case OutputFormat::Csv:
      m_out.WriteUtf8(FormatCsv(out));
      break;
    case OutputFormat::Json:
      m_out.WriteUtf8(FormatJson(out));
      break;
  }
}

int CmdApp::CheckOutput(int code) {
  const DWORD failure = m_out.GetFailure();
  if (failure == 0) return code;
  return Fail(ExitOutputFailed, "writing the output failed (system error " + std::to_string(failure) + ")");
}

int CmdApp::Cancelled(const char* what) {
  // The time-out cancels the run too, and has said so.
  if (m_bTimedOut) return ExitTimedOut;
  return Fail(ExitCancelled, what);
}

int CmdApp::Fail(int code, const std::string& what) {
  m_trace.Write("failed (" + std::to_string(code) + "): " + what);
  WriteFailureLine(what);
  return code;
}

bool CmdApp::WriteFailureLine(const std::string& what) {
  if (m_bLineWritten.exchange(true)) return false;
  m_errLine.WriteLine(PrinterErrorLine(m_args.printer, what) + "\r\n");
  return true;
}

void CmdApp::EndNow(int code, const std::string& traceText, const std::string& what) {
  const Stage stage = m_stage;
  if (stage == Stage::Sending) {
    code = ExitSelectFailed;
  } else if (stage == Stage::Sent) {
    code = m_nSentCode;
  }
  m_trace.Write(traceText);
  if (stage == Stage::Sending) {
    // No line of its own was written for the send: this one says what is known.
    m_bLineWritten = false;
    Fail(code,
         "the program ended at once while the select command was on its way; whether the library took it is "
         "not known");
  } else if (!what.empty() && stage != Stage::Sent) {
    Fail(code, what);
  }
  FreeSlot();
  m_trace.Write(std::string(kCmdProgram) + " ended at once with exit code " + std::to_string(code));
  // The lines get this long to reach the file; a trace that is busy (a hung share) is left behind.
  m_trace.Flush(kTraceAtEndMs);
  ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(code));
  for (;;) ::Sleep(INFINITE);
}
