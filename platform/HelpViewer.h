// HelpViewer: Windows' HTML Help (hhctrl.ocx), loaded from the system folder when first asked for.
#pragma once
#include <windows.h>

#include <string>

#include "platform/Library.h"

namespace platform {

// The help viewer of compiled HTML help files (.chm). Windows has had it since Windows 98; it is
// loaded at run time, so that a program without help never maps it.
class HelpViewer {
 public:
  HelpViewer() = default;
  HelpViewer(const HelpViewer&) = delete;
  HelpViewer& operator=(const HelpViewer&) = delete;
  // Closes the help windows it opened before the library goes.
  ~HelpViewer();

  // Opens file at the topic mapped to the help context: the help window, or null when HTML
  // Help is missing or could not open the file or the topic.
  HWND ShowContext(HWND owner, const std::string& file, DWORD context);
  // Closes every help window this process opened; nothing when none was ever opened.
  void CloseAll();

 private:
  using HtmlHelpFunction = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);
  bool Load();

  Library m_library;
  HtmlHelpFunction m_function = nullptr;
};

}  // namespace platform
