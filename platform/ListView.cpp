// A list view control in report mode, addressed through its window: no state of its own.
#include "platform/ListView.h"

#include <vector>

namespace platform {

int ListView::InsertColumn(int column, const std::string& title, int format, int width) const {
  LVCOLUMNA col{};
  col.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
  col.fmt = format;
  col.cx = width;
  col.pszText = const_cast<char*>(title.c_str());
  col.iSubItem = column;
  return static_cast<int>(::SendMessageA(m_hwnd, LVM_INSERTCOLUMNA, column, reinterpret_cast<LPARAM>(&col)));
}

bool ListView::DeleteColumn(int column) const { return ::SendMessageA(m_hwnd, LVM_DELETECOLUMN, column, 0) != 0; }

void ListView::DeleteAllColumns() const {
  while (DeleteColumn(0)) {
  }
}

int ListView::GetColumnWidth(int column) const {
  return static_cast<int>(::SendMessageA(m_hwnd, LVM_GETCOLUMNWIDTH, column, 0));
}

bool ListView::SetColumnWidth(int column, int width) const {
  return ::SendMessageA(m_hwnd, LVM_SETCOLUMNWIDTH, column, MAKELPARAM(width, 0)) != 0;
}

int ListView::InsertItem(int row, const std::string& text, LPARAM data, UINT state, UINT stateMask) const {
  LVITEMA item{};
  item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
  item.iItem = row;
  item.pszText = const_cast<char*>(text.c_str());
  item.lParam = data;
  item.state = state;
  item.stateMask = stateMask;
  return static_cast<int>(::SendMessageA(m_hwnd, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
}

bool ListView::SetItemText(int row, int column, const std::string& text) const {
  LVITEMA item{};
  item.iSubItem = column;
  item.pszText = const_cast<char*>(text.c_str());
  return ::SendMessageA(m_hwnd, LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item)) != 0;
}

std::string ListView::GetItemText(int row, int column) const {
  // The control copies at most the buffer's size less one: grow until the text fits.
  for (size_t size = 256;; size *= 2) {
    std::vector<char> buffer(size, '\0');
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = buffer.data();
    item.cchTextMax = static_cast<int>(size);
    LRESULT length = ::SendMessageA(m_hwnd, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
    if (length < 0) return {};
    if (static_cast<size_t>(length) + 1 < size || size >= (1u << 20))
      return std::string(buffer.data(), static_cast<size_t>(length));
  }
}

bool ListView::SetItemState(int row, UINT state, UINT stateMask) const {
  LVITEMA item{};
  item.state = state;
  item.stateMask = stateMask;
  return ::SendMessageA(m_hwnd, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item)) != 0;
}

UINT ListView::GetItemState(int row, UINT stateMask) const {
  return static_cast<UINT>(::SendMessageA(m_hwnd, LVM_GETITEMSTATE, row, stateMask));
}

LPARAM ListView::GetItemData(int row) const {
  LVITEMA item{};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  if (!::SendMessageA(m_hwnd, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return 0;
  return item.lParam;
}

int ListView::GetItemCount() const { return static_cast<int>(::SendMessageA(m_hwnd, LVM_GETITEMCOUNT, 0, 0)); }

int ListView::GetFirstSelected() const {
  if (!m_hwnd) return -1;
  return static_cast<int>(::SendMessageA(m_hwnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

HIMAGELIST ListView::SetImageList(HIMAGELIST images, int kind) const {
  return reinterpret_cast<HIMAGELIST>(::SendMessageA(m_hwnd, LVM_SETIMAGELIST, kind, reinterpret_cast<LPARAM>(images)));
}

bool ListView::DeleteAllItems() const { return ListView_DeleteAllItems(m_hwnd) != FALSE; }

int ListView::FindItemData(LPARAM data) const {
  LVFINDINFOA find = {};
  find.flags = LVFI_PARAM;
  find.lParam = data;
  return static_cast<int>(
      ::SendMessageA(m_hwnd, LVM_FINDITEMA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
}

bool ListView::EnsureVisible(int row) const { return ListView_EnsureVisible(m_hwnd, row, FALSE) != FALSE; }

}  // namespace platform
