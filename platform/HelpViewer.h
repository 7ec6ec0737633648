// HelpViewer: Windows' HTML Help (hhctrl.ocx), loaded from the system folder when first asked for.
#pragma once
#include <windows.h>

#include <string>

namespace platform {

// The help viewer of compiled HTML help files (.chm). Windows has had it since Windows 98; it is
// loaded at run time, so that a program without help never maps it. Once loaded it stays until
// the process ends: HTML Help's own threads still run after HH_CLOSE_ALL has returned, and
// unloading the library under them crashes the program.
class HelpViewer {
 public:
  HelpViewer() = default;
  HelpViewer(const HelpViewer&) = delete;
  HelpViewer& operator=(const HelpViewer&) = delete;
  // Closes the help windows it opened; the library stays.
  ~HelpViewer();

  // Opens file at the topic mapped to the help context: the help window, or null when HTML
  // Help is missing or could not open the file or the topic.
  HWND ShowContext(HWND owner, const std::string& file, DWORD context);
  // Closes every help window this process opened; nothing when none was ever opened.
  void CloseAll();

 private:
  using HtmlHelpFunction = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);
  bool Load();

  HtmlHelpFunction m_function = nullptr;
};

}  // namespace platform
