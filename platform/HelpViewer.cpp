// HelpViewer: Windows' HTML Help (hhctrl.ocx), loaded from the system folder when first asked for.
#include "platform/HelpViewer.h"

#include <htmlhelp.h>

namespace platform {

HelpViewer::~HelpViewer() { CloseAll(); }

bool HelpViewer::Load() {
  if (function_) return true;
  if (library_.LoadFromSystemFolder("hhctrl.ocx") != 0) return false;
  function_ = reinterpret_cast<HtmlHelpFunction>(::GetProcAddress(library_.get(), "HtmlHelpA"));
  if (!function_) library_.reset();
  return function_ != nullptr;
}

HWND HelpViewer::ShowContext(HWND owner, const std::string& file, DWORD context) {
  if (!Load()) return nullptr;
  return function_(owner, file.c_str(), HH_HELP_CONTEXT, context);
}

void HelpViewer::CloseAll() {
  if (function_) function_(nullptr, nullptr, HH_CLOSE_ALL, 0);
}

}  // namespace platform
