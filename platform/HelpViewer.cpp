// HelpViewer: Windows' HTML Help (hhctrl.ocx), loaded from the system folder when first asked for.
#include "platform/HelpViewer.h"

#include <htmlhelp.h>

#include "platform/Unicode.h"

namespace platform {

HelpViewer::~HelpViewer() { CloseAll(); }

bool HelpViewer::Load() {
  if (m_function) return true;
  if (m_library.LoadFromSystemFolder("hhctrl.ocx") != 0) return false;
  // FARPROC is only a generic function pointer: the real type is named through void*.
  m_function =
      reinterpret_cast<HtmlHelpFunction>(reinterpret_cast<void*>(::GetProcAddress(m_library.get(), "HtmlHelpW")));
  if (!m_function) m_library.reset();
  return m_function != nullptr;
}

HWND HelpViewer::ShowContext(HWND owner, const std::string& file, DWORD context) {
  if (!Load()) return nullptr;
  // The W function: the path is text, whatever the system's code page.
  return m_function(owner, Wide(file).c_str(), HH_HELP_CONTEXT, context);
}

void HelpViewer::CloseAll() {
  if (m_function) m_function(nullptr, nullptr, HH_CLOSE_ALL, 0);
}

}  // namespace platform
