// The start benchmark's yardstick: a bare dialog program that shows the selection dialog's
// template with one row in its list and nothing else, started the way Trellum is started.
#include <windows.h>
#include <commctrl.h>

#include "res/resource.h"

namespace {

INT_PTR CALLBACK BareDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      HWND list = ::GetDlgItem(dialog, IDC_LIST_PRESETS);
      LVCOLUMNA column = {};
      column.mask = LVCF_TEXT | LVCF_WIDTH;
      column.cx = 120;
      column.pszText = const_cast<char*>("Bench");
      ::SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
      LVITEMA item = {};
      item.mask = LVIF_TEXT;
      item.pszText = const_cast<char*>("Bench preset 1");
      ::SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) ::EndDialog(dialog, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS};
  ::InitCommonControlsEx(&controls);
  return static_cast<int>(::DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_SELECT_DIALOG), nullptr, &BareDialogProc, 0));
}
