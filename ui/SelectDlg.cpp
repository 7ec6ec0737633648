// SelectDlg: the paper selection dialog, the program's main window.
#include "ui/SelectDlg.h"

#include <commctrl.h>

#include <list>
#include <utility>

#include "platform/Dpi.h"
#include "platform/MessageBox.h"
#include "platform/Program.h"
#include "platform/ResourceString.h"
#include "platform/TraceLog.h"
#include "platform/Unicode.h"
#include "printer/LoadThread.h"
#include "printer/PresetListing.h"
#include "printer/PresetSelect.h"
#include "res/resource.h"
#include "settings/Registry.h"
#include "ui/ProgressDlg.h"
#include "ui/ResourceValues.h"

namespace {

constexpr UINT kSelectedAndFocused = LVIS_SELECTED | LVIS_FOCUSED;
// The help context of a dialog: the base for resources plus the template number.
constexpr DWORD kHelpContext = HID_BASE_RESOURCE + IDD_SELECT_DIALOG;

// The state images' bitmap whose size is nearest to what the DPI wants of a 16-pixel image.
std::pair<UINT, int> StateBitmapForDpi(UINT dpi) {
  int size = platform::NearestSize(platform::ScaleForDpi(16, dpi), {16, 20, 24, 32});
  switch (size) {
    case 20:
      return {IDB_STATE_20, size};
    case 24:
      return {IDB_STATE_24, size};
    case 32:
      return {IDB_STATE_32, size};
    default:
      return {IDB_STATE, 16};
  }
}

// A stored column width (at 96 DPI) at the dialog's DPI. A stored width that is not a width at
// all (negative) goes to the list unchanged, as it always has.
int ColumnWidthForDpi(int stored, UINT dpi) { return stored < 0 ? stored : platform::ScaleForDpi(stored, dpi); }

// The template's icon control (it has no id of its own).
HWND FindIconControl(HWND dialog) {
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if ((::GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) return child;
  }
  return nullptr;
}

}  // namespace

SelectDlg::SelectDlg(const std::string& printer, const std::string& port, const std::string& model, HWND parent,
                     InstanceRegistrar registrar, platform::TraceLog* trace)
    : platform::Dialog(IDD_SELECT_DIALOG, parent),
      m_strPrinter(printer),
      m_strPort(port),
      m_strModel(model),
      m_registrar(std::move(registrar)),
      m_hIcon(::LoadIconA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAINFRAME))),
      m_pTrace(trace) {
  UseAccelerators(IDR_SELECT_KEYS);
}

SelectDlg::~SelectDlg() = default;

void SelectDlg::DoDataExchange(bool saveAndValidate) {
  m_btnSave.Attach(GetDlgItem(IDC_BUTTON_SAVE));
  m_listPresets.Attach(GetDlgItem(IDC_LIST_PRESETS));
  ExchangeText(IDC_STATIC_MODEL, m_strModel, saveAndValidate);
  ExchangeText(IDC_STATIC_PORT, m_strPort, saveAndValidate);
  ExchangeText(IDC_STATIC_PRINTER, m_strPrinter, saveAndValidate);
}

BOOL SelectDlg::OnInitDialog() {
  platform::Dialog::OnInitDialog();
  HWND hwnd = GetHwnd();
  m_dpiScaler.Attach(hwnd, GetCreatedDpi(), GetOpeningDpi());
  SetIconsForDpi(m_dpiScaler.GetDpi());

  // One copy per printer: another copy serving it has been brought to the front instead.
  // Without a table entry (no registrar, or the table could not be opened) the dialog ends too.
  if (m_registrar) m_pInstList = m_registrar(m_strPrinter.c_str(), hwnd);
  if (!m_pInstList || !m_pInstList->IsRegistered()) {
    EndDialog(IDCANCEL);
    return FALSE;
  }

  SetStateImagesForDpi(m_dpiScaler.GetDpi());
  SetUpColumns();
  m_accessibility.Attach(m_listPresets.GetHwnd(), RowWordsFromResources(), [this](int row) { ChooseRow(row); });
  ::SetFocus(m_listPresets.GetHwnd());

  if (!BuildList()) {
    platform::ShowMessageBox(hwnd, platform::LoadResString(IDS_LOAD_FAILED));
    EndDialog(IDCANCEL);
    return FALSE;
  }
  return FALSE;  // the focus is on the list already
}

void SelectDlg::SetUpColumns() {
  m_listPresets.DeleteAllColumns();
  int width0 = kDefaultColumnWidth;
  int width1 = kDefaultColumnWidth;
  {
    Registry settings(HKEY_CURRENT_USER, platform::LoadResString(IDS_SETTINGS_KEY).c_str(), true);
    if (settings.IsOpen()) {
      // Stored widths are used as they are, 0 included.
      width0 = static_cast<int>(settings.GetInt("Column0", kDefaultColumnWidth));
      width1 = static_cast<int>(settings.GetInt("Column1", kDefaultColumnWidth));
    }
  }
  UINT dpi = m_dpiScaler.GetDpi();
  m_listPresets.InsertColumn(0, platform::LoadResString(IDS_COLUMN_NAME), LVCFMT_LEFT, ColumnWidthForDpi(width0, dpi));
  m_listPresets.InsertColumn(1, platform::LoadResString(IDS_COLUMN_PAPER_PATH), LVCFMT_LEFT,
                             ColumnWidthForDpi(width1, dpi));
}

void SelectDlg::SetStateImagesForDpi(UINT dpi) {
  std::pair<UINT, int> bitmap = StateBitmapForDpi(dpi);
  platform::ImageList images;
  if (!images.CreateFromBitmap(bitmap.first, bitmap.second, 0, RGB(255, 255, 255))) return;
  m_listPresets.SetImageList(images.get(), LVSIL_STATE);
  // The list has let go of the images it had: they may go now.
  m_imageState = std::move(images);
}

void SelectDlg::SetIconsForDpi(UINT dpi) {
  HWND hwnd = GetHwnd();
  platform::Icon largeIcon;
  platform::Icon smallIcon;
  largeIcon.LoadOfSize(IDR_MAINFRAME, platform::GetSystemMetricForDpi(SM_CXICON, dpi));
  smallIcon.LoadOfSize(IDR_MAINFRAME, platform::GetSystemMetricForDpi(SM_CXSMICON, dpi));
  HICON shownLarge = largeIcon ? largeIcon.get() : m_hIcon;
  HICON shownSmall = smallIcon ? smallIcon.get() : m_hIcon;
  ::SendMessageA(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(shownLarge));
  ::SendMessageA(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(shownSmall));
  if (HWND iconControl = FindIconControl(hwnd)) {
    ::SendMessageA(iconControl, STM_SETICON, reinterpret_cast<WPARAM>(shownLarge), 0);
  }
  // The window and the control show the new icons now: the ones they had before may go.
  m_iconLarge = std::move(largeIcon);
  m_iconSmall = std::move(smallIcon);
}

void SelectDlg::OnDpiChanged(UINT dpi, const RECT& suggested) {
  UINT previous = m_dpiScaler.GetDpi();
  int width0 = platform::UnscaleForDpi(m_listPresets.GetColumnWidth(0), previous);
  int width1 = platform::UnscaleForDpi(m_listPresets.GetColumnWidth(1), previous);
  m_dpiScaler.Rescale(dpi, suggested);
  SetIconsForDpi(dpi);
  SetStateImagesForDpi(dpi);
  m_listPresets.SetColumnWidth(0, platform::ScaleForDpi(width0, dpi));
  m_listPresets.SetColumnWidth(1, platform::ScaleForDpi(width1, dpi));
}

bool SelectDlg::BuildList() {
  SlipMemoryList presets;
  {
    LoadThread loader(m_strPrinter, m_strModel, presets, ReceiveLimitsFromResources(), m_pTrace);
    ProgressDlg progress(IDS_LOADING, GetHwnd());
    progress.SetHomeMonitor(GetHomeMonitor());
    if (!loader.RunWithProgress(progress)) {
      Trace("load failed or cancelled");
      return false;
    }
  }

  const std::vector<PresetRow> rows = DescribePresets(m_strModel, presets, PresetRowTextsFromResources());
  // A refresh lists the presets anew; until the load has succeeded the old rows stay. Save
  // starts as the template has it, enabled and plain, and follows the rows from here.
  m_listPresets.DeleteAllItems();
  m_btnSave.Enable(true);
  MakeSaveTheDefault(false);
  m_nCurrent = 0;
  m_listPresets.InsertItem(0, rows.front().text, 0, platform::StateImageBits(StateChosen) | kSelectedAndFocused,
                           LVIS_STATEIMAGEMASK | kSelectedAndFocused);
  for (size_t row = 1; row < rows.size(); ++row) AddPresetRow(static_cast<int>(row), rows[row]);
  // The printer's current preset starts chosen; of two, the later one. The first row is chosen
  // already.
  if (const PresetRow* chosen = ChosenRow(rows); chosen != &rows.front()) {
    ChooseRow(static_cast<int>(chosen - rows.data()));
  }
  // The chosen row is the printer's current preset now, not a choice of the user's.
  m_bUserChose = false;
  return true;
}

void SelectDlg::AddPresetRow(int row, const PresetRow& preset) {
  const RowState state = ListedState(preset.state);
  if (preset.state == PresetState::Undefined) {
    m_listPresets.InsertItem(row, preset.text, preset.number, platform::StateImageBits(state), LVIS_STATEIMAGEMASK);
    return;
  }
  m_listPresets.InsertItem(row, preset.text, preset.number, 0, 0);
  m_listPresets.SetItemText(row, 1, preset.paperPath);
  SetRowState(row, state);
}

void SelectDlg::Trace(const std::string& text) {
  if (m_pTrace) m_pTrace->Write(text);
}

bool SelectDlg::UpdateSelection(int row) {
  if (row < 0) {
    row = m_listPresets.GetFirstSelected();
    if (row < 0) return false;
  }
  if (GetRowState(row) == StateAvailable) {
    SetRowState(row, StateChosen);
    SetRowState(m_nCurrent, StateAvailable);
    m_nCurrent = row;
    m_bUserChose = true;
  }
  if (GetRowState(row) == StateChosen) {
    m_btnSave.Enable(true);
    MakeSaveTheDefault(true);
    return true;
  }
  MakeSaveTheDefault(false);
  m_btnSave.Enable(false);
  return false;
}

// The dialog manager keeps the default button (the frame, and Enter's target when the focus is
// on no push button); the style is set as well, so the frame never depends on how the dialog
// manager treats a button that already has it.
void SelectDlg::MakeSaveTheDefault(bool isDefault) {
  ::SendMessageA(GetHwnd(), DM_SETDEFID, isDefault ? IDC_BUTTON_SAVE : IDOK, 0);
  SetSaveButtonStyle(isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
}

void SelectDlg::OnRefresh() {
  HWND hwnd = GetHwnd();
  const LPARAM chosenPreset = m_listPresets.GetItemData(m_nCurrent);
  const bool userChose = m_bUserChose;
  if (!BuildList()) {
    platform::ShowMessageBox(hwnd, platform::LoadResString(IDS_LOAD_FAILED));
    return;
  }
  // The user's choice stands while its preset can still be chosen. A chosen row the user never
  // touched was only the printer's current preset: keeping it would show, and Save would
  // restore, what another user may have changed at the printer since.
  if (userChose) {
    int row = m_listPresets.FindItemData(chosenPreset);
    if (row >= 0 && row != m_nCurrent && GetRowState(row) == StateAvailable) ChooseRow(row);
    m_bUserChose = row >= 0 && row == m_nCurrent;
  }
  m_listPresets.EnsureVisible(m_nCurrent);
  m_accessibility.OnListRebuilt();
}

// Selects the row and looks at it as after the user's click.
void SelectDlg::ChooseRow(int row) {
  m_listPresets.SetItemState(row, kSelectedAndFocused, kSelectedAndFocused);
  UpdateSelection(row);
}

UINT SelectDlg::GetRowState(int row) const {
  return platform::StateImageIndex(m_listPresets.GetItemState(row, LVIS_STATEIMAGEMASK));
}

void SelectDlg::SetRowState(int row, RowState state) {
  m_listPresets.SetItemState(row, platform::StateImageBits(state), LVIS_STATEIMAGEMASK);
}

void SelectDlg::SetSaveButtonStyle(UINT style) { ::SendMessageA(m_btnSave.GetHwnd(), BM_SETSTYLE, style, TRUE); }

void SelectDlg::OnOK() {
  if (::GetFocus() == m_listPresets.GetHwnd() && UpdateSelection(-1)) {
    ::SendMessageA(GetHwnd(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_btnSave.GetHwnd()), TRUE);
  }
}

void SelectDlg::OnCancel() {
  Trace("user: Cancel");
  SaveColumnWidths();
  platform::Dialog::OnCancel();
}

void SelectDlg::SaveColumnWidths() {
  Registry settings(HKEY_CURRENT_USER, platform::LoadResString(IDS_SETTINGS_KEY).c_str(), true);
  if (!settings.IsOpen()) return;
  // Stored at 96 DPI, as the widths have always been kept.
  UINT dpi = m_dpiScaler.GetDpi();
  settings.SetInt("Column0", static_cast<DWORD>(platform::UnscaleForDpi(m_listPresets.GetColumnWidth(0), dpi)));
  settings.SetInt("Column1", static_cast<DWORD>(platform::UnscaleForDpi(m_listPresets.GetColumnWidth(1), dpi)));
}

bool SelectDlg::OnCommand(WORD id, WORD code, HWND control) {
  if (id == IDC_BUTTON_SAVE && code == BN_CLICKED) {
    // Enter while the focus is in the list reaches us as the default button's command; a
    // click or Enter on Save itself has moved the focus to Save first.
    if (::GetFocus() == m_listPresets.GetHwnd()) {
      OnOK();
    } else {
      OnSave();
    }
    return true;
  }
  if (id == ID_REFRESH) {
    ::PostMessageA(GetHwnd(), WM_REFRESHPRESETS, 0, 0);
    return true;
  }
  // The Help button (BN_CLICKED), or F1 through the dialog's keys (code 1).
  if (id == ID_HELP_BUTTON && (code == BN_CLICKED || code == 1)) {
    OnHelp();
    return true;
  }
  return platform::Dialog::OnCommand(id, code, control);
}

bool SelectDlg::OnNotify(const NMHDR& header, LRESULT& result) {
  if (header.idFrom != IDC_LIST_PRESETS) return false;
  switch (header.code) {
    case LVN_ITEMCHANGED:
      m_accessibility.OnItemChanged(reinterpret_cast<const NMLISTVIEW&>(header));
      return false;
    case LVN_GETINFOTIPW:
      m_accessibility.OnGetInfoTip(const_cast<NMLVGETINFOTIPW&>(reinterpret_cast<const NMLVGETINFOTIPW&>(header)));
      break;
    case NM_CLICK:
    case NM_RCLICK:
    case LVN_KEYDOWN:
    case LVN_BEGINDRAG:
    case LVN_BEGINRDRAG:
      PostUpdateSelection();
      break;
    case NM_DBLCLK:
      // The first click has moved the selection already.
      if (UpdateSelection(-1)) OnSave();
      break;
    default:
      return false;
  }
  result = 0;
  return true;
}

void SelectDlg::PostUpdateSelection() { ::PostMessageA(GetHwnd(), WM_UPDATESELECTION, 0, 0); }

bool SelectDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_DPICHANGED:
      OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      result = 0;
      return true;
    case platform::kMessageGetDpiScaledSize:
      result = m_dpiScaler.GetScaledSize(static_cast<UINT>(wParam), *reinterpret_cast<SIZE*>(lParam)) ? TRUE : FALSE;
      return true;
    case WM_UPDATESELECTION:
      UpdateSelection(-1);
      result = 0;
      return true;
    case WM_REFRESHPRESETS:
      OnRefresh();
      result = 0;
      return true;
    case WM_PAINT:
      if (!::IsIconic(GetHwnd())) return false;
      OnPaintIconic();
      result = 0;
      return true;
    case WM_QUERYDRAGICON:
      result = reinterpret_cast<LRESULT>(m_hIcon);
      return true;
    case WM_HELP:  // F1 that reached a control without passing the dialog's keys
      OnHelp();
      result = TRUE;
      return true;
    default:
      return false;
  }
}

void SelectDlg::OnPaintIconic() {
  HWND hwnd = GetHwnd();
  PAINTSTRUCT paint;
  HDC dc = ::BeginPaint(hwnd, &paint);
  ::SendMessageA(hwnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  RECT client;
  ::GetClientRect(hwnd, &client);
  int x = (client.right - client.left - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
  int y = (client.bottom - client.top - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
  ::DrawIcon(dc, x, y, m_hIcon);
  ::EndPaint(hwnd, &paint);
}

void SelectDlg::OnHelp() {
  const std::string context = std::to_string(kHelpContext);
  // Windows has no WinHelp since Vista, and Windows 10 cannot have it: its file is used only
  // where an installation has put one beside the program.
  const std::wstring winHelpFile = platform::Wide(platform::ProgramHelpFile());
  if (::GetFileAttributesW(winHelpFile.c_str()) != INVALID_FILE_ATTRIBUTES) {
    Trace("help: WinHelp \"" + platform::ProgramHelpFile() + "\", context " + context);
    ::WinHelpW(GetHwnd(), winHelpFile.c_str(), HELP_CONTEXT, kHelpContext);
    return;
  }
  const std::string htmlHelpFile = platform::ProgramHtmlHelpFile();
  if (::GetFileAttributesW(platform::Wide(htmlHelpFile).c_str()) == INVALID_FILE_ATTRIBUTES) {
    // HTML Help says nothing about a file it cannot find: the user would see no answer at all.
    Trace("help: \"" + htmlHelpFile + "\" is missing");
    platform::ShowMessageBox(GetHwnd(),
                             platform::FormatInsert(platform::LoadResString(IDS_HELP_MISSING), htmlHelpFile));
    return;
  }
  HWND window = m_helpViewer.ShowContext(GetHwnd(), htmlHelpFile, kHelpContext);
  Trace("help: HTML Help \"" + htmlHelpFile + "\", context " + context + (window ? ", opened" : ", not opened"));
}

void SelectDlg::OnDestroy() {
  // Readers that still hold the list's object hear from now on that it is gone.
  m_accessibility.Detach();
  m_pInstList.reset();
  ::WinHelpW(GetHwnd(), platform::Wide(platform::ProgramHelpFile()).c_str(), HELP_QUIT, 0);
  m_helpViewer.CloseAll();
  // The list would destroy its state images with itself; they are ours, destroyed once.
  m_listPresets.SetImageList(nullptr, LVSIL_STATE);
  m_imageState.reset();
  platform::Dialog::OnDestroy();
}

void SelectDlg::OnSave() {
  HWND hwnd = GetHwnd();
  // The preset asked about is the one sent: messages the question's loop handles (a posted
  // click, a refresh) may move the chosen row meanwhile.
  const int preset = static_cast<int>(m_listPresets.GetItemData(m_nCurrent));
  std::string text =
      platform::FormatInsert(platform::LoadResString(IDS_CONFIRM_TEXT), m_listPresets.GetItemText(m_nCurrent, 0));
  std::string caption = platform::LoadResString(IDS_CONFIRM_CAPTION);
  if (::MessageBoxW(hwnd, platform::Wide(text).c_str(), platform::Wide(caption).c_str(),
                    MB_OKCANCEL | MB_ICONINFORMATION) != IDOK) {
    Trace("user: Save declined at the confirmation");
    return;
  }
  Trace("user: Save confirmed for preset " + std::to_string(preset));

  const bool selected = SelectOnPrinter(preset);
  Trace(selected ? "select command sent" : "select command failed");
  if (!selected) platform::ShowMessageBox(hwnd, platform::LoadResString(IDS_SELECT_FAILED));
  SaveColumnWidths();
  platform::Dialog::OnOK();
}

bool SelectDlg::SelectOnPrinter() { return SelectOnPrinter(static_cast<int>(m_listPresets.GetItemData(m_nCurrent))); }

bool SelectDlg::SelectOnPrinter(int preset) { return SelectPresetOnPrinter(m_strPrinter, preset, m_pTrace); }
