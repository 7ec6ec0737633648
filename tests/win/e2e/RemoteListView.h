// A list view of another process, read and clicked from outside.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "platform/Handle.h"

// Items are read through a buffer in the list's own process (VirtualAllocEx), which the list
// fills on LVM_GETITEMW and this object reads back; texts come as characters and are given in
// code page 932, as the tests write them.
class RemoteListView {
 public:
  explicit RemoteListView(HWND list);
  ~RemoteListView();
  RemoteListView(const RemoteListView&) = delete;
  RemoteListView& operator=(const RemoteListView&) = delete;

  bool IsUsable() const { return buffer_ != nullptr; }
  HWND hwnd() const { return list_; }

  int Count() const;
  std::string Text(int row, int column) const;
  // The row's state bits; StateImage is the index in bits 12 to 15.
  UINT State(int row) const;
  UINT StateImage(int row) const { return (State(row) & LVIS_STATEIMAGEMASK) >> 12; }
  bool IsSelected(int row) const { return (State(row) & LVIS_SELECTED) != 0; }
  LPARAM Data(int row) const;
  // The lowest-numbered selected row, or -1.
  int SelectedRow() const;
  int ColumnWidth(int column) const;
  void SetColumnWidth(int column, int width) const;
  // The row's bounds in the list's client coordinates.
  RECT ItemRect(int row) const;

  // Mouse clicks posted to the list on a row (scrolled into view first), or at a point of its
  // client area.
  void Click(int row) const;
  void ClickAt(POINT point) const;
  void DoubleClick(int row) const;

 private:
  // Reads the row's text in that column, and for column 0 its state and item data too.
  bool ReadItem(int row, int column, LVITEMW& item, std::string* text) const;
  POINT CentreOf(int row) const;

  HWND list_;
  platform::Handle process_;
  void* buffer_ = nullptr;  // in the list's process
};
