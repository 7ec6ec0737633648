// A list view control in report mode, addressed through its window: no state of its own.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <string>

namespace platform {

class ListView {
 public:
  ListView() = default;
  explicit ListView(HWND hwnd) : m_hwnd(hwnd) {}

  void Attach(HWND hwnd) { m_hwnd = hwnd; }
  HWND GetHwnd() const { return m_hwnd; }

  // Columns.
  int InsertColumn(int column, const std::string& title, int format, int width) const;
  bool DeleteColumn(int column) const;
  // Deletes columns until none is left.
  void DeleteAllColumns() const;
  int GetColumnWidth(int column) const;
  bool SetColumnWidth(int column, int width) const;

  // Texts are UTF-8; the control keeps them as characters.
  // Rows. InsertItem gives the row its text, item data and the state bits under stateMask;
  // it returns the new row's index or -1.
  int InsertItem(int row, const std::string& text, LPARAM data, UINT state, UINT stateMask) const;
  bool SetItemText(int row, int column, const std::string& text) const;
  std::string GetItemText(int row, int column) const;
  bool SetItemState(int row, UINT state, UINT stateMask) const;
  UINT GetItemState(int row, UINT stateMask) const;
  LPARAM GetItemData(int row) const;
  int GetItemCount() const;
  bool DeleteAllItems() const;
  // The first row whose item data is data, or -1.
  int FindItemData(LPARAM data) const;
  bool EnsureVisible(int row) const;
  // The lowest-numbered selected row, or -1 when no row is selected.
  int GetFirstSelected() const;
  // The row with the focus (the list's own, whether or not the list has the keyboard's), or -1.
  int GetFocusedRow() const;

  // The list's previous image list of that kind (LVSIL_STATE, ...), which it no longer uses.
  HIMAGELIST SetImageList(HIMAGELIST images, int kind) const;

 private:
  HWND m_hwnd = nullptr;
};

// The state image index in a list view item's state bits (bits 12 to 15), and back.
constexpr UINT StateImageBits(UINT index) { return index << 12; }
constexpr UINT StateImageIndex(UINT state) { return (state & LVIS_STATEIMAGEMASK) >> 12; }

}  // namespace platform
