// Launch stage of start-up: the printer's command channel check, then the paper selection dialog.
#include "app/SelectApp.h"

#include <memory>

#include "app/InstList.h"

#include "printer/ChannelTypes.h"
#include "printer/ZQPrinter.h"
#include "ui/SelectDlg.h"

namespace {
constexpr WORD kChannelAvailable = 0x0001;  // bit 0 of a channel's status word
}

void SelectApp::Launch() {
  if (!CheckChannel()) return;
  // The dialog is the main window while it runs; however it ends, start-up ends after it.
  SelectDlg dialog(m_strPrinter, m_strPort, m_strModel, nullptr,
                   [](const char* printer, HWND mainWindow) -> std::unique_ptr<InstanceRegistration> {
                     return std::make_unique<InstList>(printer, mainWindow);
                   });
  dialog.DoModal();
}

bool SelectApp::CheckChannel() {
  ZQPrinter printer(m_strPrinter.c_str(), 1);
  if (printer.QueryChannel(ChannelCommandRaw) & kChannelAvailable) return true;
  return (printer.QueryChannel(ChannelCommand) & kChannelAvailable) != 0;
}
