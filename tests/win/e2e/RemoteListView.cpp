// A list view of another process, read and clicked from outside.
#include "RemoteListView.h"

#include <vector>

#include "UiDriver.h"

namespace {

// Reads and clicks a list view that belongs to another process. Messages that carry a pointer need
// an address valid in that process, so the constructor allocates a buffer there; ReadItem and
// ItemRect write a request into it, send the message and read the answer back. Text, State and
// Data are built on ReadItem, while the clicks only post mouse messages at a computed point. All
// reads share the one buffer, so they must not overlap.
constexpr SIZE_T kTextChars = 1024;
// The buffer holds the item structure first and its text right behind it. LVITEMW contains
// pointers, so both processes need the same pointer size.
constexpr SIZE_T kBufferBytes = sizeof(LVITEMW) + kTextChars * sizeof(wchar_t);

}  // namespace

RemoteListView::RemoteListView(HWND list) : list_(list) {
  DWORD processId = 0;
  ::GetWindowThreadProcessId(list, &processId);
  process_.reset(::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId));
  // When the process cannot be opened or the allocation fails, buffer_ stays null and IsUsable is
  // false. Count and the column widths need no buffer.
  if (process_) buffer_ = ::VirtualAllocEx(process_.get(), nullptr, kBufferBytes, MEM_COMMIT, PAGE_READWRITE);
}

RemoteListView::~RemoteListView() {
  if (buffer_) ::VirtualFreeEx(process_.get(), buffer_, 0, MEM_RELEASE);
}

int RemoteListView::Count() const { return static_cast<int>(Ask(list_, LVM_GETITEMCOUNT)); }

bool RemoteListView::ReadItem(int row, int column, LVITEMW& item, std::string* text) const {
  if (!buffer_) return false;
  wchar_t* remoteText = reinterpret_cast<wchar_t*>(static_cast<char*>(buffer_) + sizeof(LVITEMW));
  item = {};
  // State and item data belong to the whole row, so they are asked for with column 0 only.
  item.mask = column == 0 ? LVIF_TEXT | LVIF_STATE | LVIF_PARAM : LVIF_TEXT;
  item.iItem = row;
  item.iSubItem = column;
  item.stateMask = static_cast<UINT>(-1);
  item.pszText = remoteText;
  item.cchTextMax = static_cast<int>(kTextChars);
  if (!::WriteProcessMemory(process_.get(), buffer_, &item, sizeof item, nullptr)) return false;
  if (!Ask(list_, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(buffer_))) return false;
  if (!::ReadProcessMemory(process_.get(), buffer_, &item, sizeof item, nullptr)) return false;
  if (text) {
    // One character fewer than the vector holds is read, so the last zero stays and ends the text.
    std::vector<wchar_t> chars(kTextChars, L'\0');
    // The list may point pszText at text of its own; copy from wherever it points.
    if (!::ReadProcessMemory(process_.get(), item.pszText, chars.data(), (chars.size() - 1) * sizeof(wchar_t),
                             nullptr)) {
      return false;
    }
    *text = ToShiftJis(chars.data());
  }
  return true;
}

std::string RemoteListView::Text(int row, int column) const {
  LVITEMW item;
  std::string text;
  return ReadItem(row, column, item, &text) ? text : std::string("<unreadable>");
}

// A failed read gives 0, which looks like a row without any state. A state of 0x2002 means
// selected, with state image 2.
UINT RemoteListView::State(int row) const {
  LVITEMW item;
  return ReadItem(row, 0, item, nullptr) ? item.state : 0;
}

LPARAM RemoteListView::Data(int row) const {
  LVITEMW item;
  return ReadItem(row, 0, item, nullptr) ? item.lParam : -1;
}

int RemoteListView::SelectedRow() const {
  // The search begins after the given index, so -1 makes it include row 0.
  return static_cast<int>(Ask(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

int RemoteListView::ColumnWidth(int column) const {
  return static_cast<int>(Ask(list_, LVM_GETCOLUMNWIDTH, column, 0));
}

void RemoteListView::SetColumnWidth(int column, int width) const {
  Ask(list_, LVM_SETCOLUMNWIDTH, column, MAKELPARAM(width, 0));
}

RECT RemoteListView::ItemRect(int row) const {
  // On the way in, the left field says which rectangle is wanted; the list overwrites it with the
  // answer.
  RECT rect = {LVIR_BOUNDS, 0, 0, 0};
  if (!buffer_ || !::WriteProcessMemory(process_.get(), buffer_, &rect, sizeof rect, nullptr)) return {};
  Ask(list_, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(buffer_));
  ::ReadProcessMemory(process_.get(), buffer_, &rect, sizeof rect, nullptr);
  return rect;
}

POINT RemoteListView::CentreOf(int row) const {
  // As a user scrolls to a row before clicking it.
  Ask(list_, LVM_ENSUREVISIBLE, row, FALSE);
  // Asked for only after the scrolling, which moves the row. A row from 40 to 58 is clicked at y =
  // 49.
  RECT rect = ItemRect(row);
  // Left of the middle: the first column, whatever the widths.
  return {rect.left + 40, (rect.top + rect.bottom) / 2};
}

void RemoteListView::Click(int row) const { ClickAt(CentreOf(row)); }

// Posting returns before the list has handled the click, so the caller is not held up by a dialog
// it opens, but has to wait for the effect.
void RemoteListView::ClickAt(POINT point) const {
  LPARAM at = MAKELPARAM(point.x, point.y);
  ::PostMessageA(list_, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::PostMessageA(list_, WM_LBUTTONUP, 0, at);
}

// This is the order Windows uses for a double click: the second press arrives as WM_LBUTTONDBLCLK
// in place of another WM_LBUTTONDOWN.
void RemoteListView::DoubleClick(int row) const {
  POINT centre = CentreOf(row);
  LPARAM at = MAKELPARAM(centre.x, centre.y);
  ::PostMessageA(list_, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::PostMessageA(list_, WM_LBUTTONUP, 0, at);
  ::PostMessageA(list_, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  ::PostMessageA(list_, WM_LBUTTONUP, 0, at);
}
