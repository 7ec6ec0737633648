// Base of the program's modal dialogs: one dialog procedure dispatching to virtual handlers.
#include "platform/Dialog.h"

#include <commctrl.h>

#include <cstring>
#include <vector>

#include "platform/Dpi.h"
#include "platform/Owner.h"
#include "platform/Unicode.h"
#include "platform/WindowPlacement.h"

namespace platform {
namespace {

// The dialog template as DWORDs (templates must be DWORD aligned), with WS_VISIBLE cleared so
// that a dialog ending during its initialisation never appears. Empty when there is none.
// placed tells whether the template gives the dialog a position of its own.
std::vector<DWORD> LoadHiddenTemplate(UINT templateId, bool& placed) {
  HMODULE module = ::GetModuleHandleA(nullptr);
  HRSRC info = ::FindResourceA(module, MAKEINTRESOURCEA(templateId), MAKEINTRESOURCEA(5));  // RT_DIALOG
  HGLOBAL loaded = info ? ::LoadResource(module, info) : nullptr;
  const void* data = loaded ? ::LockResource(loaded) : nullptr;
  DWORD size = info ? ::SizeofResource(module, info) : 0;
  // Templates are small; the upper bound also keeps the copy's size arithmetic from wrapping.
  if (!data || size < sizeof(DLGTEMPLATE) || size > 0x10000) return {};

  std::vector<DWORD> copy((size + sizeof(DWORD) - 1) / sizeof(DWORD));
  memcpy(copy.data(), data, size);
  // A DIALOGEX template starts with the words 1 and 0xFFFF; its style follows helpID and exStyle.
  const WORD* words = reinterpret_cast<const WORD*>(copy.data());
  bool extended = words[0] == 1 && words[1] == 0xFFFF;
  // A DIALOGEX header holds at least its style and position (22 bytes).
  if (extended && size < 22) return {};
  DWORD& style = copy[extended ? 3 : 0];
  style &= ~static_cast<DWORD>(WS_VISIBLE);
  // The position follows the item count: words 9 and 10 of DIALOGEX, 5 and 6 of DIALOG.
  const short x = static_cast<short>(words[extended ? 9 : 5]);
  const short y = static_cast<short>(words[extended ? 10 : 6]);
  placed = (style & DS_ABSALIGN) != 0 || x != 0 || y != 0;
  return copy;
}

// Owner of a hook of this thread for the modal loop: removed when the loop has ended.
struct HookTraits : NullHandleTraits<HHOOK> {
  static void Close(HHOOK hook) { ::UnhookWindowsHookEx(hook); }
};
using ThreadHook = Owner<HookTraits>;

HHOOK HookThisThread(int kind, HOOKPROC procedure) {
  return ::SetWindowsHookExA(kind, procedure, nullptr, ::GetCurrentThreadId());
}

// A dialog box of the system's kind (a message box among them), top-level.
bool IsTopLevelDialogBox(HWND window) {
  char className[8] = {};
  return (::GetWindowLongA(window, GWL_STYLE) & WS_CHILD) == 0 &&
         ::GetClassNameA(window, className, sizeof className) > 0 && std::strcmp(className, "#32770") == 0;
}

// Messages whose result a dialog procedure returns itself instead of through DWLP_MSGRESULT.
bool ReturnsResultDirectly(UINT message) {
  return (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) || message == WM_COMPAREITEM ||
         message == WM_VKEYTOITEM || message == WM_CHARTOITEM || message == WM_QUERYDRAGICON;
}

}  // namespace

Dialog::Dialog(UINT templateId, HWND parent) : m_templateId(templateId), m_parent(parent) {}

Dialog::~Dialog() = default;

INT_PTR Dialog::DoModal() {
  std::vector<DWORD> dialogTemplate = LoadHiddenTemplate(m_templateId, m_placedByTemplate);
  if (dialogTemplate.empty()) return -1;
  // Templates may hold common controls (list view, progress bar): their classes must exist.
  INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&controls);
  m_ending = false;
  m_accelerators =
      m_acceleratorsId ? ::LoadAcceleratorsA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(m_acceleratorsId)) : nullptr;
  // The system's modal loop offers every message to this thread's message filter first.
  ThreadHook filter;
  if (m_accelerators) filter.reset(HookThisThread(WH_MSGFILTER, &Dialog::MessageFilter));
  // Message boxes are placed by the system: ours are moved as they are activated, before
  // they have been painted. A hook on activations only costs nothing while a load runs.
  ThreadHook boxPlacer(HookThisThread(WH_CBT, &Dialog::MessageBoxPlacer));
  // A Unicode dialog: its controls keep their texts as characters, whatever the system's code
  // page.
  return ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr),
                                   reinterpret_cast<LPCDLGTEMPLATEW>(dialogTemplate.data()), m_parent,
                                   &Dialog::DialogProc, reinterpret_cast<LPARAM>(this));
}

void Dialog::EndDialog(INT_PTR result) {
  if (!m_hwnd) return;
  m_ending = true;
  ::EndDialog(m_hwnd, result);
}

HWND Dialog::GetDlgItem(int id) const { return m_hwnd ? ::GetDlgItem(m_hwnd, id) : nullptr; }

bool Dialog::UpdateData(bool saveAndValidate) {
  if (!m_hwnd) return false;
  DoDataExchange(saveAndValidate);
  return true;
}

BOOL Dialog::OnInitDialog() {
  UpdateData(false);
  return TRUE;
}

void Dialog::DoDataExchange(bool) {}

bool Dialog::OnCommand(WORD id, WORD, HWND) {
  if (id == IDOK) {
    OnOK();
    return true;
  }
  if (id == IDCANCEL) {
    OnCancel();
    return true;
  }
  return false;
}

bool Dialog::OnNotify(const NMHDR&, LRESULT&) { return false; }

bool Dialog::OnMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

void Dialog::OnOK() { EndDialog(IDOK); }

void Dialog::OnCancel() { EndDialog(IDCANCEL); }

void Dialog::OnDestroy() {}

void Dialog::ExchangeText(int id, std::string& value, bool saveAndValidate) {
  if (saveAndValidate) {
    value = GetItemText(id);
  } else {
    SetItemText(id, value);
  }
}

std::string Dialog::GetItemText(int id) const {
  HWND item = GetDlgItem(id);
  if (!item) return {};
  std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(item)) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(item, &text[0], static_cast<int>(text.size()))));
  return Utf8(text);
}

void Dialog::SetItemText(int id, const std::string& text) {
  if (m_hwnd) ::SetDlgItemTextW(m_hwnd, id, Wide(text).c_str());
}

INT_PTR CALLBACK Dialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Dialog* self = nullptr;
  if (message == WM_INITDIALOG) {
    self = reinterpret_cast<Dialog*>(lParam);
    ::SetWindowLongPtrW(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
    self->m_hwnd = hwnd;
  } else {
    self = reinterpret_cast<Dialog*>(::GetWindowLongPtrW(hwnd, DWLP_USER));
  }
  if (!self) return FALSE;  // messages before WM_INITDIALOG or after WM_NCDESTROY

  INT_PTR handled = FALSE;
  try {
    handled = self->Dispatch(message, wParam, lParam);
  } catch (...) {
    // The handler's state is unknown: end the dialog as failed rather than go on.
    if (message != WM_NCDESTROY && message != WM_DESTROY) self->EndDialog(-1);
    handled = FALSE;
  }
  if (message == WM_NCDESTROY) {
    ::SetWindowLongPtrW(hwnd, DWLP_USER, 0);
    self->m_hwnd = nullptr;
  }
  return handled;
}

INT_PTR Dialog::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return HandleInitDialog();
    case WM_COMMAND:
      return OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)) ? TRUE : FALSE;
    case WM_NOTIFY: {
      LRESULT result = 0;
      if (!OnNotify(*reinterpret_cast<const NMHDR*>(lParam), result)) return FALSE;
      ::SetWindowLongPtrW(m_hwnd, DWLP_MSGRESULT, result);
      return TRUE;
    }
    case WM_DESTROY:
      OnDestroy();
      return FALSE;  // the dialog manager still does its own clean-up
    default:
      break;
  }
  LRESULT result = 0;
  if (!OnMessage(message, wParam, lParam, result)) return FALSE;
  if (ReturnsResultDirectly(message)) return static_cast<INT_PTR>(result);
  ::SetWindowLongPtrW(m_hwnd, DWLP_MSGRESULT, result);
  return TRUE;
}

UINT Dialog::GetOpeningDpi() const {
  return m_hwnd ? GetMonitorDpi(::MonitorFromWindow(m_hwnd, MONITOR_DEFAULTTONEAREST)) : m_createdDpi;
}

INT_PTR Dialog::HandleInitDialog() {
  m_createdDpi = GetWindowDpi(m_hwnd);
  // On the monitor it will open on before anything is laid out or loaded: the dialog takes
  // that monitor's DPI, and what it opens meanwhile (the progress window) opens there too.
  // Our dialogs rescale themselves; newer Windows must not do it as well on this move.
  DisableAutomaticDialogScaling(m_hwnd);
  if (!m_placedByTemplate) PlaceForOpening(m_hwnd, m_home);
  BOOL setFocus = OnInitDialog();
  // The template was made invisible: show the dialog only once it has decided to go on, and
  // where it belongs (its size is final by now).
  if (!m_ending && m_hwnd) {
    if (!m_placedByTemplate) PlaceForOpening(m_hwnd, m_home);
    ::ShowWindow(m_hwnd, SW_SHOWNORMAL);
  }
  return setFocus;
}

Dialog* Dialog::FromWindow(HWND window) {
  // Only a dialog of ours, found by its dialog procedure, keeps a Dialog in DWLP_USER.
  // The W function: our dialogs are Unicode windows, whose procedure the A function would hide
  // behind a thunk.
  if (!window || ::GetWindowLongPtrW(window, DWLP_DLGPROC) != reinterpret_cast<LONG_PTR>(&Dialog::DialogProc)) {
    return nullptr;
  }
  return reinterpret_cast<Dialog*>(::GetWindowLongPtrW(window, DWLP_USER));
}

LRESULT CALLBACK Dialog::MessageBoxPlacer(int code, WPARAM wParam, LPARAM lParam) {
  HWND box = reinterpret_cast<HWND>(wParam);
  if (code == HCBT_ACTIVATE && IsTopLevelDialogBox(box) && !FromWindow(box)) {
    Dialog* owner = FromWindow(::GetWindow(box, GW_OWNER));
    // Once per box: a box the user has moved stays where it was put when it comes back.
    if (owner && owner->m_lastPlacedBox != box) {
      owner->m_lastPlacedBox = box;
      PlaceForOpening(box, owner->m_home);
    }
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK Dialog::MessageFilter(int code, WPARAM wParam, LPARAM lParam) {
  MSG* msg = reinterpret_cast<MSG*>(lParam);
  if (code == MSGF_DIALOGBOX && msg && msg->hwnd) {
    // The system's message boxes run through the same filter: only our dialogs translate keys.
    Dialog* self = FromWindow(::GetAncestor(msg->hwnd, GA_ROOT));
    if (self && self->TranslateAccelerator(*msg)) return TRUE;
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

bool Dialog::TranslateAccelerator(MSG& msg) {
  if (!m_accelerators || !m_hwnd || m_ending) return false;
  return ::TranslateAcceleratorW(m_hwnd, m_accelerators, &msg) != 0;
}

}  // namespace platform
