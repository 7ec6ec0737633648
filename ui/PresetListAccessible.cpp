// PresetListAccessible: the preset list as assistive technology reads it, one item per row with
// the row's state in words.
#include "ui/PresetListAccessible.h"

#include <commctrl.h>

#include <utility>

#include "platform/Unicode.h"

// The interfaces' identifiers, defined here once: the import library's IID_IAccessible is a
// thunk, not the identifier, and the UUID library's clashes with it.
#include <initguid.h>
// Answers Active Accessibility calls for a list view by querying the window at each call, so no
// row data is held here that could go stale. Methods that take a child id pass it through Resolve,
// which checks the connection and turns the id into a row, with -1 for the list itself; the text
// getters share GiveRowText for this. Actions go the other way: they are refused while the dialog
// is disabled and otherwise reach the dialog through m_chooseRow. Disconnect cuts the object off
// from window and callback, while the reference count alone decides when its memory goes.
DEFINE_GUID(kIidUnknown, 0x00000000, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DEFINE_GUID(kIidDispatch, 0x00020400, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DEFINE_GUID(kIidAccessible, 0x618736E0, 0x3C3D, 0x11CF, 0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71);

// Column 1 holds the paper feed path. The state image index sits in bits 12 to 15 of the item
// state, so bits 0x2000 give index 2, StateChosen.
std::string DescribeListRow(const platform::ListView& list, int row, const RowWords& words) {
  return DescribeRow(platform::StateImageIndex(list.GetItemState(row, LVIS_STATEIMAGEMASK)), list.GetItemText(row, 1),
                     words);
}

const IID& AccessibleInterfaceId() { return kIidAccessible; }

namespace {

// What VariantInit does, without loading oleaut32 for it.
void ClearVariant(VARIANT* variant) { variant->vt = VT_EMPTY; }

}  // namespace

// The new object starts with a count of one, which belongs to the caller: it must end in Release,
// as the destructor is private.
PresetListAccessible* PresetListAccessible::Create(HWND list, RowWords words, std::function<void(int row)> chooseRow,
                                                   const platform::AccessibilityFunctions& functions) {
  return new PresetListAccessible(list, std::move(words), std::move(chooseRow), functions);
}

PresetListAccessible::PresetListAccessible(HWND list, RowWords words, std::function<void(int row)> chooseRow,
                                           const platform::AccessibilityFunctions& functions)
    : m_list(list), m_words(std::move(words)), m_chooseRow(std::move(chooseRow)), m_functions(functions) {}

PresetListAccessible::~PresetListAccessible() = default;

// Does not touch the reference count: clients may still hold the object, and the owner still has
// to release its own reference. Clearing the callback also drops whatever it captured, so a late
// call cannot reach into the dialog.
void PresetListAccessible::Disconnect() {
  m_list.Attach(nullptr);
  m_chooseRow = nullptr;
}

// IAccessible derives from IDispatch and that from IUnknown in a single line, so one pointer
// serves all three identifiers. The reference added here is the caller's to release; a refused
// identifier leaves a null pointer.
HRESULT PresetListAccessible::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (IsEqualIID(riid, kIidUnknown) || IsEqualIID(riid, kIidDispatch) || IsEqualIID(riid, kIidAccessible)) {
    *object = static_cast<IAccessible*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG PresetListAccessible::AddRef() { return static_cast<ULONG>(::InterlockedIncrement(&m_nReferences)); }

ULONG PresetListAccessible::Release() {
  // The count is kept in a local because the member is gone after delete this.
  LONG left = ::InterlockedDecrement(&m_nReferences);
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

// A count of zero is how IDispatch says that there is no type information; GetTypeInfo and the
// late-bound calls below refuse to match.
HRESULT PresetListAccessible::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT PresetListAccessible::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT PresetListAccessible::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

HRESULT PresetListAccessible::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  return E_NOTIMPL;
}

// The connection is tested first, so that a window that has gone is not asked for its item count.
// With 5 rows, id 0 gives -1, ids 1 to 5 give rows 0 to 4, and id 6 or a negative id is refused.
// On failure row is left as it was.
HRESULT PresetListAccessible::Resolve(const VARIANT& child, int& row) const {
  if (!IsConnected()) return CO_E_OBJNOTCONNECTED;
  if (child.vt != VT_I4) return E_INVALIDARG;
  const LONG id = child.lVal;
  if (id == CHILDID_SELF) {
    row = -1;
    return S_OK;
  }
  if (id < 1 || id > m_list.GetItemCount()) return E_INVALIDARG;
  row = static_cast<int>(id) - 1;
  return S_OK;
}

// The reverse of Resolve: row 0 becomes id 1, and a negative row becomes CHILDID_SELF.
void PresetListAccessible::SetChildId(VARIANT& variant, int row) {
  ClearVariant(&variant);
  variant.vt = VT_I4;
  variant.lVal = row < 0 ? CHILDID_SELF : static_cast<LONG>(row) + 1;
}

// The string handed out belongs to the client, which frees it. On S_FALSE out is not written, so
// the caller must have set it to null, as GiveRowText does.
HRESULT PresetListAccessible::GiveText(const std::string& text, BSTR* out) const {
  if (text.empty()) return S_FALSE;
  *out = m_functions.sysAllocString(platform::Wide(text).c_str());
  return *out ? S_OK : E_OUTOFMEMORY;
}

bool PresetListAccessible::IsConnected() const {
  // A window that has gone without Disconnect (destroyed from outside) is gone all the same.
  return m_list.GetHwnd() && ::IsWindow(m_list.GetHwnd());
}

HRESULT PresetListAccessible::GiveRowText(const VARIANT& child, BSTR* out,
                                          const std::function<std::string(int row)>& textOfRow) const {
  if (!out) return E_POINTER;
  *out = nullptr;
  int row = -1;
  // The child is checked even where there is no text to give, so a wrong id fails with
  // E_INVALIDARG instead of passing as S_FALSE.
  const HRESULT hr = Resolve(child, row);
  if (FAILED(hr)) return hr;
  return textOfRow ? GiveText(textOfRow(row), out) : S_FALSE;
}

// Ask only after IsConnected: once disconnected the handle is null, and GetFocus may return null
// as well, which would compare as equal.
bool PresetListAccessible::HasFocus() const { return ::GetFocus() == m_list.GetHwnd(); }

bool PresetListAccessible::TakesInput() const {
  // A modal box (Save's question, a message, the progress of F5) disables the dialog it belongs to.
  HWND hwnd = m_list.GetHwnd();
  // IsWindowEnabled looks at the window's own flag only. A list in a disabled dialog still counts
  // as enabled, so the top-level window is asked too.
  return ::IsWindowEnabled(hwnd) && ::IsWindowEnabled(::GetAncestor(hwnd, GA_ROOT));
}

HRESULT PresetListAccessible::get_accParent(IDispatch** parent) {
  if (!parent) return E_POINTER;
  *parent = nullptr;
  if (!IsConnected()) return CO_E_OBJNOTCONNECTED;
  // The list's window object, as the system's own client objects answer.
  return m_functions.accessibleObjectFromWindow(m_list.GetHwnd(), static_cast<DWORD>(OBJID_WINDOW), kIidDispatch,
                                                reinterpret_cast<void**>(parent));
}

HRESULT PresetListAccessible::get_accChildCount(long* count) {
  if (!count) return E_POINTER;
  *count = 0;
  if (!IsConnected()) return CO_E_OBJNOTCONNECTED;
  *count = m_list.GetItemCount();
  return S_OK;
}

// S_FALSE with a null object tells the client to go on using this object with the row's child id.
HRESULT PresetListAccessible::get_accChild(VARIANT child, IDispatch** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  int row = -1;
  HRESULT hr = Resolve(child, row);
  if (FAILED(hr)) return hr;
  // The rows are simple elements of this object, not objects of their own.
  return row < 0 ? E_INVALIDARG : S_FALSE;
}

HRESULT PresetListAccessible::get_accName(VARIANT child, BSTR* name) {
  // The template has no label of the list's own: the static before it holds the model's name.
  return GiveRowText(child, name, [this](int row) { return row < 0 ? m_words.listName : m_list.GetItemText(row, 0); });
}

// No text function is passed: a valid child gets S_FALSE, a wrong one its error.
HRESULT PresetListAccessible::get_accValue(VARIANT child, BSTR* value) { return GiveRowText(child, value, nullptr); }

HRESULT PresetListAccessible::get_accDescription(VARIANT child, BSTR* description) {
  return GiveRowText(child, description,
                     [this](int row) { return row < 0 ? std::string() : DescribeListRow(m_list, row, m_words); });
}

HRESULT PresetListAccessible::get_accRole(VARIANT child, VARIANT* role) {
  if (!role) return E_POINTER;
  ClearVariant(role);
  int row = -1;
  HRESULT hr = Resolve(child, row);
  if (FAILED(hr)) return hr;
  role->vt = VT_I4;
  role->lVal = row < 0 ? ROLE_SYSTEM_LIST : ROLE_SYSTEM_LISTITEM;
  return S_OK;
}

HRESULT PresetListAccessible::get_accState(VARIANT child, VARIANT* state) {
  if (!state) return E_POINTER;
  ClearVariant(state);
  int row = -1;
  HRESULT hr = Resolve(child, row);
  if (FAILED(hr)) return hr;
  HWND hwnd = m_list.GetHwnd();
  LONG flags = ::IsWindowVisible(hwnd) ? 0 : STATE_SYSTEM_INVISIBLE;
  if (row < 0) {
    flags |= STATE_SYSTEM_FOCUSABLE;
    if (HasFocus()) flags |= STATE_SYSTEM_FOCUSED;
    if (!TakesInput()) flags |= STATE_SYSTEM_UNAVAILABLE;
  } else {
    flags |= STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE;
    const UINT bits = m_list.GetItemState(row, LVIS_STATEIMAGEMASK | LVIS_SELECTED | LVIS_FOCUSED);
    if (bits & LVIS_SELECTED) flags |= STATE_SYSTEM_SELECTED;
    // The list view keeps its focused row while another window has the keyboard, so the row counts
    // as focused only when the list has the focus too.
    if ((bits & LVIS_FOCUSED) && HasFocus()) flags |= STATE_SYSTEM_FOCUSED;
    switch (platform::StateImageIndex(bits)) {
      case StateChosen:
        flags |= STATE_SYSTEM_CHECKED;
        break;
      case StateAvailable:
        break;
      // Covers StateUnavailable and also an index that stands for no known state, such as 0 for a
      // row without a state image.
      default:
        flags |= STATE_SYSTEM_UNAVAILABLE;
        break;
    }
    // Both rectangles are in client coordinates. A row that is partly in view still intersects and
    // is not off screen. The message reads left as the code of the part wanted before it fills the
    // rectangle.
    RECT item{};
    RECT client{};
    RECT visible{};
    item.left = LVIR_BOUNDS;
    ::SendMessageW(hwnd, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    ::GetClientRect(hwnd, &client);
    if (!::IntersectRect(&visible, &item, &client)) flags |= STATE_SYSTEM_OFFSCREEN;
  }
  state->vt = VT_I4;
  state->lVal = flags;
  return S_OK;
}

HRESULT PresetListAccessible::get_accHelp(VARIANT child, BSTR* help) { return GiveRowText(child, help, nullptr); }

HRESULT PresetListAccessible::get_accHelpTopic(BSTR* file, VARIANT child, long* topic) {
  if (!file || !topic) return E_POINTER;
  *file = nullptr;
  *topic = 0;
  int row = -1;
  HRESULT hr = Resolve(child, row);
  return FAILED(hr) ? hr : S_FALSE;
}

HRESULT PresetListAccessible::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) {
  return GiveRowText(child, shortcut, nullptr);
}

HRESULT PresetListAccessible::get_accFocus(VARIANT* child) {
  if (!child) return E_POINTER;
  ClearVariant(child);
  if (!IsConnected()) return CO_E_OBJNOTCONNECTED;
  if (!HasFocus()) return S_FALSE;
  // Where no row has the focus, a negative row makes the answer the list itself.
  SetChildId(*child, m_list.GetFocusedRow());
  return S_OK;
}

HRESULT PresetListAccessible::get_accSelection(VARIANT* children) {
  if (!children) return E_POINTER;
  ClearVariant(children);
  if (!IsConnected()) return CO_E_OBJNOTCONNECTED;
  // One row at most: the list allows a single selection.
  int row = m_list.GetFirstSelected();
  if (row < 0) return S_FALSE;
  SetChildId(*children, row);
  return S_OK;
}

HRESULT PresetListAccessible::get_accDefaultAction(VARIANT child, BSTR* action) {
  return GiveRowText(child, action, [this](int row) { return row < 0 ? std::string() : m_words.choose; });
}

HRESULT PresetListAccessible::accSelect(long flags, VARIANT child) {
  int row = -1;
  HRESULT hr = Resolve(child, row);
  if (FAILED(hr)) return hr;
  // A list of one selection: a row can take the focus and the selection, nothing more.
  const long known = SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION;
  // Flags may be combined: focus with selection passes, but adding, extending or removing a
  // selection is refused whole, before anything changes.
  if (row < 0 || flags == SELFLAG_NONE || (flags & ~known) != 0) return E_INVALIDARG;
  if (!TakesInput()) return E_FAIL;
  if (flags & SELFLAG_TAKEFOCUS) {
    ::SetFocus(m_list.GetHwnd());
    m_list.SetItemState(row, LVIS_FOCUSED, LVIS_FOCUSED);
  }
  // Selecting a row chooses it where it can be chosen, as the user's selection does.
  if ((flags & SELFLAG_TAKESELECTION) && m_chooseRow) m_chooseRow(row);
  return S_OK;
}

HRESULT PresetListAccessible::accLocation(long* left, long* top, long* width, long* height, VARIANT child) {
  if (!left || !top || !width || !height) return E_POINTER;
  *left = *top = *width = *height = 0;
  int row = -1;
  HRESULT hr = Resolve(child, row);
  if (FAILED(hr)) return hr;
  HWND hwnd = m_list.GetHwnd();
  RECT rect{};
  if (row < 0) {
    ::GetWindowRect(hwnd, &rect);
  } else {
    rect.left = LVIR_BOUNDS;
    // On failure the four outputs stay at the zeros set above.
    if (!::SendMessageW(hwnd, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect))) {
      return S_FALSE;
    }
    ::MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&rect), 2);
  }
  *left = rect.left;
  *top = rect.top;
  *width = rect.right - rect.left;
  *height = rect.bottom - rect.top;
  return S_OK;
}

// Moves between rows by index. With 5 rows, next from row 3 gives row 4, id 5; next from row 4 and
// previous from row 0 both leave the target at -1 and answer S_FALSE. Left and right do so from
// anywhere, as the rows form one column.
HRESULT PresetListAccessible::accNavigate(long direction, VARIANT start, VARIANT* end) {
  if (!end) return E_POINTER;
  ClearVariant(end);
  int row = -1;
  HRESULT hr = Resolve(start, row);
  if (FAILED(hr)) return hr;
  const int count = m_list.GetItemCount();
  int target = -1;
  switch (direction) {
    case NAVDIR_FIRSTCHILD:
    case NAVDIR_LASTCHILD:
      // Rows have no children; the list's first and last are its first and last rows.
      if (row >= 0) return E_INVALIDARG;
      target = direction == NAVDIR_FIRSTCHILD ? 0 : count - 1;
      break;
    case NAVDIR_NEXT:
    case NAVDIR_DOWN:
      if (row >= 0) target = row + 1 < count ? row + 1 : -1;
      break;
    case NAVDIR_PREVIOUS:
    case NAVDIR_UP:
      if (row >= 0) target = row - 1;
      break;
    case NAVDIR_LEFT:
    case NAVDIR_RIGHT:
      break;
    default:
      return E_INVALIDARG;
  }
  // The list's own siblings are its window object's to find.
  if (target < 0) return S_FALSE;
  SetChildId(*end, target);
  return S_OK;
}

HRESULT PresetListAccessible::accHitTest(long left, long top, VARIANT* child) {
  if (!child) return E_POINTER;
  ClearVariant(child);
  if (!IsConnected()) return CO_E_OBJNOTCONNECTED;
  HWND hwnd = m_list.GetHwnd();
  POINT point{left, top};
  RECT window{};
  ::GetWindowRect(hwnd, &window);
  // The test covers the whole window in screen coordinates; the list view's own hit test below
  // needs client coordinates. A point inside the window but on no row answers with the list
  // itself.
  if (!::PtInRect(&window, point)) return S_FALSE;
  ::ScreenToClient(hwnd, &point);
  LVHITTESTINFO hit{};
  hit.pt = point;
  // Any column of a row belongs to the row.
  int row = static_cast<int>(::SendMessageW(hwnd, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  SetChildId(*child, (hit.flags & LVHT_ONITEM) ? row : -1);
  return S_OK;
}

HRESULT PresetListAccessible::accDoDefaultAction(VARIANT child) {
  int row = -1;
  HRESULT hr = Resolve(child, row);
  if (FAILED(hr)) return hr;
  // The list itself has no default action, in line with the empty text get_accDefaultAction has
  // for it.
  if (row < 0) return DISP_E_MEMBERNOTFOUND;
  if (!TakesInput()) return E_FAIL;
  // As a click: the list takes the focus and the row is selected and, where it can be, chosen.
  ::SetFocus(m_list.GetHwnd());
  if (m_chooseRow) m_chooseRow(row);
  return S_OK;
}

// Names and values are read-only to clients.
HRESULT PresetListAccessible::put_accName(VARIANT, BSTR) { return E_NOTIMPL; }

HRESULT PresetListAccessible::put_accValue(VARIANT, BSTR) { return E_NOTIMPL; }
