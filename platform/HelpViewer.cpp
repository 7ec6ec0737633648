// HelpViewer: Windows' HTML Help (hhctrl.ocx), loaded from the system folder when first asked for.
#include "platform/HelpViewer.h"

#include <htmlhelp.h>

namespace platform {

HelpViewer::~HelpViewer() { CloseAll(); }

bool HelpViewer::Load() {
  if (m_function) return true;
  if (m_library.LoadFromSystemFolder("hhctrl.ocx") != 0) return false;
  m_function = reinterpret_cast<HtmlHelpFunction>(::GetProcAddress(m_library.get(), "HtmlHelpA"));
  if (!m_function) m_library.reset();
  return m_function != nullptr;
}

HWND HelpViewer::ShowContext(HWND owner, const std::string& file, DWORD context) {
  if (!Load()) return nullptr;
  return m_function(owner, file.c_str(), HH_HELP_CONTEXT, context);
}

void HelpViewer::CloseAll() {
  if (m_function) m_function(nullptr, nullptr, HH_CLOSE_ALL, 0);
}

}  // namespace platform
