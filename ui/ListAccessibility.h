// ListAccessibility: the preset list's accessible object and the events that tell readers of
// its changes, hooked onto the list view.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <memory>

#include "platform/AccessibilityFunctions.h"
#include "platform/ComApartment.h"
#include "platform/ListView.h"
#include "platform/WindowSubclass.h"
#include "ui/RowDescription.h"

class PresetListAccessible;

// The list answers WM_GETOBJECT for its client area with a PresetListAccessible, made on the
// first request (COM and Active Accessibility are loaded then, not with the program), and tells
// readers when it takes the keyboard focus; its rows show the same words in a tip when the
// pointer rests on them.
class ListAccessibility {
 public:
  ListAccessibility() = default;
  ~ListAccessibility();
  ListAccessibility(const ListAccessibility&) = delete;
  ListAccessibility& operator=(const ListAccessibility&) = delete;

  // chooseRow does what a click on a row does in the dialog.
  void Attach(HWND list, RowWords words, std::function<void(int row)> chooseRow);
  // Before the list goes: clients that still hold the object hear that it is gone.
  void Detach();

  // A row's state bits changed (LVN_ITEMCHANGED): focus, selection and state events.
  void OnItemChanged(const NMLISTVIEW& change) const;
  // The rows were made anew (F5).
  void OnListRebuilt() const;
  // LVN_GETINFOTIPW: the row's state and paper feed path after the text the list offers.
  void OnGetInfoTip(NMLVGETINFOTIPW& tip) const;

 private:
  bool OnListMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  void Notify(DWORD event, int row) const;
  void DisconnectObject();
  // The first request: the libraries loaded and the thread in a COM apartment. False without them.
  bool PrepareForReaders();

  platform::ListView m_list;
  RowWords m_words;
  std::function<void(int row)> m_chooseRow;
  platform::AccessibilityFunctions m_functions;
  bool m_bFunctionsLoaded = false;
  std::unique_ptr<platform::ComApartment> m_pApartment;
  platform::WindowSubclass m_subclass;
  PresetListAccessible* m_pObject = nullptr;  // one reference of ours
};
