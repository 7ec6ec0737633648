// CmdApp: the console program's application object: one command for one printer.
#include "cmd/CmdApp.h"

#include <windows.h>

#include "TrellumVersion.h"
#include "app/CommandLine.h"
#include "app/InstList.h"
#include "cmd/PresetOutput.h"
#include "platform/ResourceString.h"
#include "printer/LoadThread.h"
#include "printer/PresetListing.h"
#include "printer/PresetSelect.h"
#include "res/resource.h"
#include "settings/ProfileCheck.h"
#include "settings/TraceSetting.h"
#include "ui/ResourceValues.h"

namespace {

constexpr const char* kProgram = "TrellumCmd";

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

CmdApp::CmdApp() : m_out(STD_OUTPUT_HANDLE), m_err(STD_ERROR_HANDLE) {}

int CmdApp::Run(std::string_view commandLine) {
  std::string error;
  const bool understood = ParseCmdArguments(SplitArguments(ArgumentText(commandLine)), m_args, error);
  OpenTrace();
  m_trace.Write(std::string(kProgram) + " " TRELLUM_VERSION " started: " + std::string(commandLine));
  int code = ExitUsage;
  if (!understood) {
    m_trace.Write("usage: " + error);
    m_err.WriteUtf8(std::string(kProgram) + ": " + error + " (" + kProgram + " /? shows the usage)\r\n");
  } else if (m_args.verb == CmdVerb::Help) {
    m_out.WriteUtf8(CmdUsageText());
    code = ExitDone;
  } else if (m_args.verb == CmdVerb::Version) {
    m_out.WriteUtf8(CmdVersionText());
    code = ExitDone;
  } else {
    code = RunCommand();
  }
  m_trace.Write(std::string(kProgram) + " ended with exit code " + std::to_string(code));
  return code;
}

bool CmdApp::OnConsoleBreak() {
  m_trace.Write("user: Ctrl+C");
  m_host.RequestCancel();
  return true;
}

void CmdApp::OpenTrace() {
  const std::string file =
      m_args.traceFile.empty() ? TraceFileSetting(platform::LoadResString(IDS_SETTINGS_KEY)) : m_args.traceFile;
  if (!file.empty()) m_trace.Open(file);
}

int CmdApp::RunCommand() {
  m_trace.Write("printer \"" + m_args.printer + "\", port \"" + m_args.port + "\", model \"" + m_args.model + "\"");
  if (int code = CheckPrinter()) return code;

  // One copy per printer: the command holds the printer's slot while it works.
  if (!m_host.Create()) return Fail(ExitLoadFailed, "no window for the printer job could be created");
  InstList slot(m_args.printer.c_str(), m_host.GetWindow());
  if (!slot.IsRegistered()) return Fail(ExitDialogOpen, "a selection dialog for this printer is open");

  std::vector<PresetRow> rows;
  if (int code = LoadRows(rows)) return code;
  switch (m_args.verb) {
    case CmdVerb::List:
      return List(rows);
    case CmdVerb::Current:
      return Current(rows);
    case CmdVerb::Select:
      return Select(rows);
    case CmdVerb::Help:
    case CmdVerb::Version:
      break;
  }
  return ExitUsage;
}

int CmdApp::CheckPrinter() {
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
  if (!HasCommandChannel(m_args.printer, &m_trace)) {
    return Fail(ExitNoChannel, "the printer cannot be reached (no command channel)");
  }
  return ExitDone;
}

int CmdApp::LoadRows(std::vector<PresetRow>& rows) {
  SlipMemoryList presets;
  m_host.ShowProgressOn(&m_err, "Loading the presets of \"" + m_args.printer + "\"...");
  bool loaded = false;
  {
    LoadThread loader(m_args.printer, m_args.model, presets, ReceiveLimitsFromResources(), &m_trace);
    loaded = loader.RunWithProgress(m_host);
  }
  if (m_host.IsCancelRequested()) return Fail(ExitCancelled, "cancelled; the printer's channel is closed");
  if (!loaded) return Fail(ExitLoadFailed, "loading the presets failed");
  rows = DescribePresets(m_args.model, presets, PresetRowTextsFromResources());
  SettleCurrent(rows);
  m_trace.Write("loaded " + std::to_string(presets.size()) + " presets, " + std::to_string(rows.size()) + " rows");
  return ExitDone;
}

int CmdApp::List(const std::vector<PresetRow>& rows) {
  WriteRows(rows);
  return ExitDone;
}

int CmdApp::Current(const std::vector<PresetRow>& rows) {
  const PresetRow* current = FindCurrentRow(rows);
  if (!current) return Fail(ExitNoSuchPreset, "no preset is current");
  WriteRows({*current});
  return ExitDone;
}

int CmdApp::Select(const std::vector<PresetRow>& rows) {
  const int number = m_args.number;
  const PresetRow* row = FindRow(rows, number);
  if (!row) return Fail(ExitNoSuchPreset, "preset " + std::to_string(number) + " is not listed");
  if (!IsSelectable(row->state)) {
    return Fail(ExitNoSuchPreset,
                "preset " + std::to_string(number) + " is " + StateName(row->state) + " and cannot be selected");
  }
  if (!m_args.yes) {
    if (!console::InputIsConsole()) {
      return Fail(ExitUsage, "select asks before it acts: give /YES when standard input is not a console");
    }
    if (!Confirm(*row)) {
      if (m_host.IsCancelRequested()) return Fail(ExitCancelled, "cancelled; nothing was selected");
      return Fail(ExitUsage, "preset " + std::to_string(number) + " was not selected");
    }
  }
  if (m_host.IsCancelRequested()) return Fail(ExitCancelled, "cancelled; nothing was selected");
  if (!SelectPresetOnPrinter(m_args.printer, number, &m_trace)) {
    return Fail(ExitSelectFailed, "sending the select command for preset " + std::to_string(number) + " failed");
  }
  m_trace.Write("select command sent for preset " + std::to_string(number));
  m_out.WriteUtf8("Preset " + std::to_string(number) + " " + row->name + " is now current on \"" + m_args.printer +
                  "\".\r\n");
  return ExitDone;
}

bool CmdApp::Confirm(const PresetRow& row) {
  m_err.WriteUtf8("Select " + std::to_string(row.number) + " " + row.name + "? [y/N] ");
  std::string answer;
  const bool typed = console::ReadConsoleLine(answer);
  m_trace.Write("user answered \"" + answer + "\"");
  return typed && (answer == "y" || answer == "Y" || answer == "yes" || answer == "YES" || answer == "Yes");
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

int CmdApp::Fail(int code, const std::string& what) {
  const std::string line = std::string(kProgram) + ": printer \"" + m_args.printer + "\": " + what;
  m_trace.Write("failed (" + std::to_string(code) + "): " + what);
  m_err.WriteUtf8(line + "\r\n");
  return code;
}
