// PresetListAccessible: the preset list as assistive technology reads it, one item per row with
// the row's state in words.
#pragma once
#include <windows.h>
#include <oleacc.h>

#include <functional>
#include <string>

#include "platform/AccessibilityFunctions.h"
#include "platform/ListView.h"
#include "ui/RowDescription.h"

// The row in words as the list shows it now: its state image and its paper feed path.
std::string DescribeListRow(const platform::ListView& list, int row, const RowWords& words);

// IID_IAccessible, for handing the object out.
const IID& AccessibleInterfaceId();

// The list's own accessible object (Active Accessibility), answered for OBJID_CLIENT: role list,
// named by the words' listName, one child per row (child id = row + 1) with role list item, the
// row's text as its name and its state and paper feed path in words as its description. States:
// unavailable for a row that cannot be chosen, checked for the chosen row, selected and focused
// as the list has them.
// While the list or its dialog takes no input (a modal box is open), the list is unavailable and
// its actions (selection, default action) are refused with E_FAIL.
//
// Reference counted: clients may hold it past the list's end. Once Disconnect has run (the list
// is going), every call answers CO_E_OBJNOTCONNECTED and nothing touches the window.
class PresetListAccessible final : public IAccessible {
 public:
  // chooseRow does what a click on the row does in the dialog; it serves the default action and
  // the selection. functions are loaded, and stay loaded while the object lives.
  static PresetListAccessible* Create(HWND list, RowWords words, std::function<void(int row)> chooseRow,
                                      const platform::AccessibilityFunctions& functions);
  void Disconnect();

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // Not offered through type information: clients call the interface's functions directly.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* exception, UINT* argumentError) override;

  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override;
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override;
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override;
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override;
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override;
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override;
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override;
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override;
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override;
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override;
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override;
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override;
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override;
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override;
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override;
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override;
  HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT* child) override;
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override;
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override;

 private:
  PresetListAccessible(HWND list, RowWords words, std::function<void(int row)> chooseRow,
                       const platform::AccessibilityFunctions& functions);
  ~PresetListAccessible();

  // S_OK with the row (-1 for the list itself) when the object is connected and the child id
  // names the list or one of its rows; the failure to answer otherwise.
  HRESULT Resolve(const VARIANT& child, int& row) const;
  // The child id of a row, -1 standing for the list itself.
  static void SetChildId(VARIANT& variant, int row);
  // A text for the client: S_FALSE and no text when it is empty.
  HRESULT GiveText(const std::string& text, BSTR* out) const;
  // The text getters' answer: the child checked, then the text of the row (-1 for the list
  // itself); none (S_FALSE) where that text is empty or the object has no such text (textOfRow
  // empty).
  HRESULT GiveRowText(const VARIANT& child, BSTR* out, const std::function<std::string(int row)>& textOfRow) const;
  bool IsConnected() const;
  bool HasFocus() const;
  bool TakesInput() const;

  LONG m_nReferences = 1;
  platform::ListView m_list;
  RowWords m_words;
  std::function<void(int row)> m_chooseRow;
  platform::AccessibilityFunctions m_functions;
};
