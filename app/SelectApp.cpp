// The application object: start-up, command line and the model's profile check.
#include "app/SelectApp.h"

#include <windows.h>
#include <commctrl.h>

#include "app/CommandLine.h"
#include "app/DiskResponseFile.h"
#include "settings/Profile.h"

bool SelectApp::InitInstance() {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);

  if (!ParseArguments(std::string(ArgumentText(::GetCommandLineA())))) return false;
  if (m_strPrinter.empty() || m_strPort.empty() || m_strModel.empty()) return false;
  if (!CheckProfile()) return false;
  Launch();
  return false;
}

bool SelectApp::ParseArguments(const std::string& text) {
  CommandLine grammar(m_strPrinter, m_strPort, m_strModel, &DiskResponseFile::Open);
  return grammar.Parse(text);
}

bool SelectApp::CheckProfile() {
  Profile profile(m_strModel.c_str());
  if (!profile.IsOpen()) return false;
  if (profile.GetNumber("SlipMax", 0) == 0) return false;
  return profile.GetNumber("NoTrellumect", 0) == 0;
}
