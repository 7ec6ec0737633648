// ListAccessibility: the preset list's accessible object and the events that tell readers of
// its changes, hooked onto the list view.
#include "ui/ListAccessibility.h"

#include <oleacc.h>

#include <algorithm>
#include <string>
#include <utility>

#include "platform/Unicode.h"
#include "ui/PresetListAccessible.h"

ListAccessibility::~ListAccessibility() { Detach(); }

void ListAccessibility::Attach(HWND list, RowWords words, std::function<void(int row)> chooseRow) {
  Detach();
  m_list.Attach(list);
  m_words = std::move(words);
  m_chooseRow = std::move(chooseRow);
  m_subclass.Attach(list, [this](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    return OnListMessage(message, wParam, lParam, result);
  });
  ListView_SetExtendedListViewStyleEx(list, LVS_EX_INFOTIP, LVS_EX_INFOTIP);
}

void ListAccessibility::Detach() {
  m_subclass.Detach();
  DisconnectObject();
  m_chooseRow = nullptr;
  m_pApartment.reset();
  m_list.Attach(nullptr);
}

void ListAccessibility::DisconnectObject() {
  if (!m_pObject) return;
  m_pObject->Disconnect();
  // Other processes' proxies let go of it now; their later calls fail as disconnected.
  m_functions.coDisconnectObject(static_cast<IUnknown*>(m_pObject), 0);
  m_pObject->Release();
  m_pObject = nullptr;
}

bool ListAccessibility::OnListMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  // However the list goes, the object it handed out stops touching it now.
  if (message == WM_DESTROY) {
    DisconnectObject();
    m_list.Attach(nullptr);
    return false;
  }
  if (message == WM_SETFOCUS && m_list.GetHwnd()) {
    // The list settles its focused row first; a reader then hears the row the keyboard is on.
    result = ::DefSubclassProc(m_list.GetHwnd(), message, wParam, lParam);
    Notify(EVENT_OBJECT_FOCUS, m_list.GetFocusedRow());
    return true;
  }
  // A request that comes while the list is being destroyed gets no new object.
  if (message != WM_GETOBJECT || !m_list.GetHwnd()) return false;
  // The object id is a 32-bit value; a 64-bit lParam may carry it sign-extended or not.
  if (static_cast<LONG>(static_cast<DWORD>(lParam)) != OBJID_CLIENT) return false;
  // Without COM the list answers as it would without us.
  if (!PrepareForReaders()) return false;
  if (!m_pObject) m_pObject = PresetListAccessible::Create(m_list.GetHwnd(), m_words, m_chooseRow, m_functions);
  LRESULT answer = m_functions.lresultFromObject(AccessibleInterfaceId(), wParam, static_cast<IUnknown*>(m_pObject));
  if (FAILED(static_cast<HRESULT>(answer))) return false;
  result = answer;
  return true;
}

bool ListAccessibility::PrepareForReaders() {
  if (!m_bFunctionsLoaded) m_bFunctionsLoaded = platform::LoadAccessibilityFunctions(m_functions);
  if (!m_bFunctionsLoaded) return false;
  // The object is handed to other processes through COM, from the list's thread.
  if (!m_pApartment) {
    m_pApartment = std::make_unique<platform::ComApartment>(m_functions.coInitializeEx, m_functions.coUninitialize);
  }
  return true;
}

void ListAccessibility::Notify(DWORD event, int row) const {
  if (!m_list.GetHwnd()) return;
  ::NotifyWinEvent(event, m_list.GetHwnd(), OBJID_CLIENT, row < 0 ? CHILDID_SELF : row + 1);
}

void ListAccessibility::OnItemChanged(const NMLISTVIEW& change) const {
  if (!(change.uChanged & LVIF_STATE) || change.iItem < 0) return;
  const UINT changed = change.uOldState ^ change.uNewState;
  if ((changed & LVIS_SELECTED) && (change.uNewState & LVIS_SELECTED)) Notify(EVENT_OBJECT_SELECTION, change.iItem);
  if ((changed & LVIS_FOCUSED) && (change.uNewState & LVIS_FOCUSED) && ::GetFocus() == m_list.GetHwnd()) {
    Notify(EVENT_OBJECT_FOCUS, change.iItem);
  }
  // The state image: the row became or stopped being the chosen one, its words with it.
  if (changed & LVIS_STATEIMAGEMASK) {
    Notify(EVENT_OBJECT_STATECHANGE, change.iItem);
    Notify(EVENT_OBJECT_DESCRIPTIONCHANGE, change.iItem);
  }
}

void ListAccessibility::OnListRebuilt() const {
  Notify(EVENT_OBJECT_REORDER, -1);
  if (::GetFocus() != m_list.GetHwnd()) return;
  const int focused = m_list.GetFocusedRow();
  if (focused >= 0) Notify(EVENT_OBJECT_FOCUS, focused);
}

void ListAccessibility::OnGetInfoTip(NMLVGETINFOTIPW& tip) const {
  if (!tip.pszText || tip.cchTextMax <= 0 || tip.iItem < 0) return;
  // The list has put the row's text there when the row does not show all of it.
  std::wstring text(tip.pszText);
  if (!text.empty()) text += L"\r\n";
  text += platform::Wide(DescribeListRow(m_list, tip.iItem, m_words));
  const size_t length = std::min(text.size(), static_cast<size_t>(tip.cchTextMax) - 1);
  std::copy_n(text.c_str(), length, tip.pszText);
  tip.pszText[length] = L'\0';
}
