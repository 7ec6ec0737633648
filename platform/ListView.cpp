// A list view control in report mode, addressed through its window: no state of its own.
#include "platform/ListView.h"

#include <vector>

#include "platform/Unicode.h"

namespace platform {

// Each method turns its arguments into one or more window messages to the attached control and
// hands back the reply, so the methods are const even where they change the list. Text goes out as
// UTF-16 through Wide and comes back through Utf8, mostly by the explicit W messages. Rows and
// columns are zero-based positions that shift as others are inserted or deleted; item data stays
// with its row, and FindItemData turns it back into the current position.
int ListView::InsertColumn(int column, const std::string& title, int format, int width) const {
  std::wstring wide = Wide(title);
  LVCOLUMNW col{};
  col.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
  col.fmt = format;
  col.cx = width;
  col.pszText = &wide[0];
  col.iSubItem = column;
  return static_cast<int>(::SendMessageW(m_hwnd, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&col)));
}

bool ListView::DeleteColumn(int column) const { return ::SendMessageW(m_hwnd, LVM_DELETECOLUMN, column, 0) != 0; }

void ListView::DeleteAllColumns() const {
  // Deleting column 0 moves the others down, so 0 is the next one each time; with three columns
  // the fourth call fails and ends the loop.
  while (DeleteColumn(0)) {
  }
}

int ListView::GetColumnWidth(int column) const {
  return static_cast<int>(::SendMessageW(m_hwnd, LVM_GETCOLUMNWIDTH, column, 0));
}

bool ListView::SetColumnWidth(int column, int width) const {
  return ::SendMessageW(m_hwnd, LVM_SETCOLUMNWIDTH, column, MAKELPARAM(width, 0)) != 0;
}

int ListView::InsertItem(int row, const std::string& text, LPARAM data, UINT state, UINT stateMask) const {
  std::wstring wide = Wide(text);
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
  item.iItem = row;
  // Points into the local copy, which must live until the message returns; for empty text it
  // points at the terminator.
  item.pszText = &wide[0];
  item.lParam = data;
  item.state = state;
  item.stateMask = stateMask;
  return static_cast<int>(::SendMessageW(m_hwnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

// The row travels in the message's WPARAM, so iItem and mask stay zero.
bool ListView::SetItemText(int row, int column, const std::string& text) const {
  std::wstring wide = Wide(text);
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = &wide[0];
  return ::SendMessageW(m_hwnd, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item)) != 0;
}

std::string ListView::GetItemText(int row, int column) const {
  // The control copies at most the buffer's size less one: grow until the text fits.
  for (size_t size = 256;; size *= 2) {
    std::vector<wchar_t> buffer(size, L'\0');
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer.data();
    item.cchTextMax = static_cast<int>(size);
    LRESULT length = ::SendMessageW(m_hwnd, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    if (length < 0) return {};
    // A length of size - 1 may mean cut text: 254 characters in a buffer of 256 are accepted, 255
    // cause another try with 512. At 1 << 20 characters the text is returned as it is, which
    // bounds the loop.
    if (static_cast<size_t>(length) + 1 < size || size >= (1u << 20)) {
      return Utf8(std::wstring_view(buffer.data(), static_cast<size_t>(length)));
    }
  }
}

// Only the bits under stateMask change; row -1 applies the change to all rows.
bool ListView::SetItemState(int row, UINT state, UINT stateMask) const {
  LVITEMW item{};
  item.state = state;
  item.stateMask = stateMask;
  return ::SendMessageW(m_hwnd, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item)) != 0;
}

UINT ListView::GetItemState(int row, UINT stateMask) const {
  return static_cast<UINT>(::SendMessageW(m_hwnd, LVM_GETITEMSTATE, row, stateMask));
}

LPARAM ListView::GetItemData(int row) const {
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  // A row that cannot be read gives 0, the same as a row whose stored data is 0.
  if (!::SendMessageW(m_hwnd, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return 0;
  return item.lParam;
}

int ListView::GetItemCount() const { return static_cast<int>(::SendMessageW(m_hwnd, LVM_GETITEMCOUNT, 0, 0)); }

int ListView::GetFirstSelected() const {
  // Without a window the message would return 0, which reads as row 0.
  if (!m_hwnd) return -1;
  return static_cast<int>(::SendMessageW(m_hwnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

int ListView::GetFocusedRow() const {
  if (!m_hwnd) return -1;
  return static_cast<int>(::SendMessageW(m_hwnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
}

// The control destroys its current list along with itself unless it has the LVS_SHAREIMAGELISTS
// style; a replaced list is left to the caller.
HIMAGELIST ListView::SetImageList(HIMAGELIST images, int kind) const {
  return reinterpret_cast<HIMAGELIST>(::SendMessageW(m_hwnd, LVM_SETIMAGELIST, kind, reinterpret_cast<LPARAM>(images)));
}

bool ListView::DeleteAllItems() const { return ListView_DeleteAllItems(m_hwnd) != FALSE; }

// Starting from -1 makes the search include row 0.
int ListView::FindItemData(LPARAM data) const {
  LVFINDINFOW find = {};
  find.flags = LVFI_PARAM;
  find.lParam = data;
  return static_cast<int>(
      ::SendMessageW(m_hwnd, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
}

// FALSE means that a partly visible row does not count as visible and is scrolled fully into view.
bool ListView::EnsureVisible(int row) const { return ListView_EnsureVisible(m_hwnd, row, FALSE) != FALSE; }

}  // namespace platform
