// SelectDlg: the paper selection dialog, the program's main window.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "platform/Button.h"
#include "platform/Dialog.h"
#include "platform/HelpViewer.h"
#include "platform/DialogDpiScaler.h"
#include "platform/Icon.h"
#include "platform/ImageList.h"
#include "platform/ListView.h"
#include "ui/InstanceRegistration.h"
#include "ui/ListAccessibility.h"
#include "ui/RowDescription.h"

struct PresetRow;
namespace platform {
class TraceLog;
}

// Lists the printer's presets, lets the user choose one and, after a confirmation, makes it the
// printer's current preset (Save). The widths of the two columns are kept per user, in pixels
// at 96 DPI: the list's widths are converted to and from the DPI the dialog is drawn at.
//
// Each row carries its text in column 0, the paper feed path name in column 1, the preset
// number as item data (0 for the first row, "0 [通常]") and one of the state images below.
// Exactly one row, m_nCurrent, shows StateChosen.
class SelectDlg : public platform::Dialog {
 public:
  // Posted to itself after a list event, so that the selection is looked at once the list has
  // finished handling the event. wParam and lParam are 0. A number of the application's own
  // range: WM_USER is the dialog manager's DM_GETDEFID.
  static constexpr UINT WM_UPDATESELECTION = WM_APP;
  // Posted to itself by F5, so that the presets are read again from the dialog's own message
  // loop rather than from inside the key's translation. wParam and lParam are 0.
  static constexpr UINT WM_REFRESHPRESETS = WM_APP + 2;

  // The rows' state images (ui/RowDescription.h): unavailable, chosen, available.
  using RowState = ::RowState;

  static constexpr int kDefaultColumnWidth = 150;  // at 96 DPI

  // registrar enters the printer in the table of running copies as the dialog starts. With a
  // trace, the load, the user's choices and the select command are written to it.
  SelectDlg(const std::string& printer, const std::string& port, const std::string& model, HWND parent,
            InstanceRegistrar registrar, platform::TraceLog* trace = nullptr);
  ~SelectDlg() override;

  // Loads the presets behind the progress dialog and lists them. False when the load failed or
  // was cancelled: the list then holds only its columns.
  bool BuildList();
  // Looks at `row`, or at the selected row when row is negative: an available row becomes the
  // chosen one. True when that row is the chosen row; Save follows (enabled and the dialog's
  // default button, or plain and disabled). Without a selected row nothing changes and the
  // answer is false.
  bool UpdateSelection(int row);
  // F5: reads every preset again behind the progress dialog and lists them anew, with the
  // column widths as they are. A preset the user chose since the last load stays chosen while
  // it can still be chosen; otherwise the printer's current preset is the chosen row, as at
  // start-up (someone else may have changed it at the printer). A failed load is reported and
  // leaves the list as it was.
  void OnRefresh();
  // Stores the current widths of both columns in the user settings key (at 96 DPI).
  void SaveColumnWidths();

  // Save: asks for confirmation, selects the chosen preset on the printer, stores the widths
  // and ends the dialog with IDOK, also when the printer could not be reached.
  void OnSave();
  // Sends the select command for the chosen row's preset once, on the printer's channel of type
  // code 1. True when the channel library took the bytes.
  bool SelectOnPrinter();
  // The same for the preset numbered `preset`, whichever row is chosen now.
  bool SelectOnPrinter(int preset);

 protected:
  void DoDataExchange(bool saveAndValidate) override;
  BOOL OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND control) override;
  bool OnNotify(const NMHDR& header, LRESULT& result) override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  // Enter: on the chosen row of the list, moves the focus to Save; never ends the dialog.
  void OnOK() override;
  // Cancel or Escape: stores the widths, then ends the dialog.
  void OnCancel() override;
  void OnDestroy() override;

 private:
  void SetUpColumns();
  void AddPresetRow(int row, const PresetRow& preset);
  void Trace(const std::string& text);
  UINT GetRowState(int row) const;
  void SetRowState(int row, RowState state);
  void SetSaveButtonStyle(UINT style);
  void MakeSaveTheDefault(bool isDefault);
  void ChooseRow(int row);
  void PostUpdateSelection();
  void OnPaintIconic();
  // WM_DPICHANGED: the dialog moves to the suggested rectangle; controls, font, images and
  // column widths follow the new DPI.
  void OnDpiChanged(UINT dpi, const RECT& suggested);
  void SetStateImagesForDpi(UINT dpi);
  void SetIconsForDpi(UINT dpi);
  // Help and F1: the WinHelp file beside the program where there is one, else the compiled HTML
  // help beside it, at the dialog's help context.
  void OnHelp();

  std::string m_strPrinter;
  std::string m_strPort;
  std::string m_strModel;
  InstanceRegistrar m_registrar;
  std::unique_ptr<InstanceRegistration> m_pInstList;
  int m_nCurrent = 0;
  // The user has made another row the chosen one since the presets were last loaded.
  bool m_bUserChose = false;
  platform::ImageList m_imageState;
  platform::Button m_btnSave;
  platform::ListView m_listPresets;
  // What screen readers and the rows' tips say of the list.
  ListAccessibility m_accessibility;
  HICON m_hIcon = nullptr;
  // The icon at the sizes the dialog's DPI wants: title bar and task switcher (large), caption
  // (small); the large one also in the dialog's icon control.
  platform::Icon m_iconLarge;
  platform::Icon m_iconSmall;
  platform::DialogDpiScaler m_dpiScaler;
  platform::TraceLog* m_pTrace = nullptr;
  platform::HelpViewer m_helpViewer;
};
