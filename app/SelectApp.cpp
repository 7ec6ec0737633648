// The application object: start-up, command line and the model's profile check.
#include "app/SelectApp.h"

#include <windows.h>
#include <commctrl.h>

#include "TrellumVersion.h"
#include "app/CommandLine.h"
#include "app/DiskResponseFile.h"
#include "platform/ResourceString.h"
#include "platform/Unicode.h"
#include "res/resource.h"
#include "settings/ProfileCheck.h"
#include "settings/TraceSetting.h"

bool SelectApp::InitInstance() {
  m_home = platform::FindHomeMonitor();
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);

  // The dialog says nothing about a trace that cannot be opened: it only runs without one.
  OpenTrace(m_trace, platform::LoadResString(IDS_SETTINGS_KEY));
  // The command line as characters: names reach us whole whatever the system's code page.
  const std::string commandLine = platform::Utf8(::GetCommandLineW());
  m_trace.Write("Trellum " TRELLUM_VERSION " started: " + commandLine);

  if (!ParseArguments(std::string(ArgumentText(commandLine)))) {
    m_trace.Write("refused: the command line was not understood");
    return false;
  }
  m_trace.Write("printer \"" + m_strPrinter + "\", port \"" + m_strPort + "\", model \"" + m_strModel + "\"");
  if (m_strPrinter.empty() || m_strPort.empty() || m_strModel.empty()) {
    m_trace.Write("refused: printer, port or model missing");
    return false;
  }
  if (!CheckProfile()) {
    m_trace.Write("refused: the model's profile does not allow paper selection");
    return false;
  }
  m_trace.Write("profile found for the model");
  Launch();
  m_trace.Write("Trellum ended");
  return false;
}

bool SelectApp::ParseArguments(const std::string& text) {
  CommandLine grammar(m_strPrinter, m_strPort, m_strModel, &DiskResponseFile::Open);
  return grammar.Parse(text);
}

bool SelectApp::CheckProfile() { return CheckModelProfile(m_strModel) == ProfileVerdict::Allowed; }
