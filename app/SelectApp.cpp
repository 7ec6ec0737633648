// The application object: start-up, command line and the model's profile check.
#include "app/SelectApp.h"

#include <windows.h>
#include <commctrl.h>

#include "app/CommandLine.h"
#include "app/DiskResponseFile.h"
#include "platform/ResourceString.h"
#include "res/resource.h"
#include "settings/ProfileCheck.h"
#include "settings/TraceSetting.h"

bool SelectApp::InitInstance() {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);

  // The dialog says nothing about a trace that cannot be opened: it only runs without one.
  OpenTrace(m_trace, platform::LoadResString(IDS_SETTINGS_KEY));
  m_trace.Write(std::string("Trellum started: ") + ::GetCommandLineA());

  if (!ParseArguments(std::string(ArgumentText(::GetCommandLineA())))) {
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
