// Launch stage of start-up: the printer's command channel check, then the paper selection dialog.
#include "app/SelectApp.h"

#include <memory>

#include "app/InstList.h"
#include "printer/PresetSelect.h"
#include "ui/SelectDlg.h"

void SelectApp::Launch() {
  if (!CheckChannel()) {
    m_trace.Write("refused: the printer offers no command channel");
    return;
  }
  // The dialog is the main window while it runs; however it ends, start-up ends after it.
  SelectDlg dialog(
      m_strPrinter, m_strPort, m_strModel, nullptr,
      [this](const char* printer, HWND mainWindow) -> std::unique_ptr<InstanceRegistration> {
        return std::make_unique<InstList>(printer, mainWindow, InstList::kBaseName, true, &m_trace);
      },
      &m_trace);
  dialog.SetHomeMonitor(m_home);
  const INT_PTR result = dialog.DoModal();
  m_trace.Write("dialog ended with " + std::to_string(result));
}

bool SelectApp::CheckChannel() { return HasCommandChannel(m_strPrinter, &m_trace); }
