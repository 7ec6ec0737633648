// The preset list's accessible object on a list view of this process: how the list answers
// requests for it, and that a client holding it past the list's end is told the list is gone.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>
#include <oleacc.h>

#include <string>

#include "platform/ListView.h"
#include "ui/ListAccessibility.h"
#include "ui/PresetListAccessible.h"

namespace {

RowWords Words() {
  RowWords words;
  words.chosen = u8"選択中";
  words.available = u8"選択できます";
  words.unavailable = u8"選択できません";
  words.paperPath = u8"給紙方法";
  words.choose = u8"選択";
  words.listName = u8"用紙一覧";
  return words;
}

VARIANT Child(long id) {
  VARIANT child;
  ::VariantInit(&child);
  child.vt = VT_I4;
  child.lVal = id;
  return child;
}

std::wstring TakeText(BSTR text) {
  std::wstring result = text ? std::wstring(text, ::SysStringLen(text)) : std::wstring();
  ::SysFreeString(text);
  return result;
}

// A report-mode list view of two rows in a window of its own, with the accessible object
// hooked on.
class ListAccessibilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES};
    ASSERT_TRUE(::InitCommonControlsEx(&controls));
    parent_ =
        ::CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, parent_);
    HWND hwnd = ::CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL, 0, 0, 280,
                                  180, parent_, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, hwnd);
    list_.Attach(hwnd);
    list_.InsertColumn(0, "name", LVCFMT_LEFT, 100);
    list_.InsertColumn(1, "path", LVCFMT_LEFT, 100);
    list_.InsertItem(0, u8"0 [通常]", 0, platform::StateImageBits(StateChosen), LVIS_STATEIMAGEMASK);
    list_.InsertItem(1, u8"1 納品書", 1, platform::StateImageBits(StateUnavailable), LVIS_STATEIMAGEMASK);
    list_.SetItemText(1, 1, u8"カット紙");
    access_.Attach(hwnd, Words(), [this](int row) { chosen_ = row; });
  }
  void TearDown() override {
    access_.Detach();
    if (parent_) ::DestroyWindow(parent_);
  }

  IAccessible* Request() const {
    IAccessible* object = nullptr;
    EXPECT_EQ(S_OK, ::AccessibleObjectFromWindow(list_.GetHwnd(), static_cast<DWORD>(OBJID_CLIENT),
                                                 AccessibleInterfaceId(), reinterpret_cast<void**>(&object)));
    return object;
  }

  HWND parent_ = nullptr;
  platform::ListView list_;
  ListAccessibility access_;
  int chosen_ = -1;
};

// The object id arrives in a 32-bit value that a 64-bit lParam may carry sign-extended or not;
// other ids are left to the list.
TEST_F(ListAccessibilityTest, AnswersForItsClientAreaWhateverTheWidthOfTheId) {
  const LPARAM signExtended = static_cast<LPARAM>(static_cast<LONG>(OBJID_CLIENT));
  const LPARAM zeroExtended = static_cast<LPARAM>(static_cast<DWORD>(OBJID_CLIENT));
  for (LPARAM id : {signExtended, zeroExtended}) {
    SCOPED_TRACE(id);
    LRESULT answer = ::SendMessageW(list_.GetHwnd(), WM_GETOBJECT, 0, id);
    ASSERT_GT(answer, 0);
    IAccessible* object = nullptr;
    ASSERT_EQ(S_OK, ::ObjectFromLresult(answer, AccessibleInterfaceId(), 0, reinterpret_cast<void**>(&object)));
    VARIANT role;
    ASSERT_EQ(S_OK, object->get_accRole(Child(CHILDID_SELF), &role));
    EXPECT_EQ(ROLE_SYSTEM_LIST, role.lVal);
    object->Release();
  }
  EXPECT_EQ(0, ::SendMessageW(list_.GetHwnd(), WM_GETOBJECT, 0, static_cast<LPARAM>(static_cast<LONG>(OBJID_WINDOW))));
}

TEST_F(ListAccessibilityTest, RowsInWordsAndTheirDefaultAction) {
  IAccessible* object = Request();
  ASSERT_NE(nullptr, object);
  BSTR text = nullptr;
  ASSERT_EQ(S_OK, object->get_accName(Child(2), &text));
  EXPECT_EQ(L"1 納品書", TakeText(text));
  ASSERT_EQ(S_OK, object->get_accDescription(Child(2), &text));
  EXPECT_EQ(L"選択できません、給紙方法：カット紙", TakeText(text));
  ASSERT_EQ(S_OK, object->get_accDescription(Child(1), &text));
  EXPECT_EQ(L"選択中", TakeText(text));
  VARIANT state;
  ASSERT_EQ(S_OK, object->get_accState(Child(1), &state));
  EXPECT_EQ(STATE_SYSTEM_CHECKED, state.lVal & (STATE_SYSTEM_CHECKED | STATE_SYSTEM_UNAVAILABLE));
  ASSERT_EQ(S_OK, object->accDoDefaultAction(Child(2)));
  EXPECT_EQ(1, chosen_);
  EXPECT_EQ(E_INVALIDARG, object->accDoDefaultAction(Child(3)));
  object->Release();
}

// The list itself has a name and no description or default action of its own.
TEST_F(ListAccessibilityTest, TheListItselfIsNamed) {
  IAccessible* object = Request();
  ASSERT_NE(nullptr, object);
  BSTR text = nullptr;
  ASSERT_EQ(S_OK, object->get_accName(Child(CHILDID_SELF), &text));
  EXPECT_EQ(L"用紙一覧", TakeText(text));
  EXPECT_EQ(S_FALSE, object->get_accDescription(Child(CHILDID_SELF), &text));
  EXPECT_EQ(nullptr, text);
  EXPECT_EQ(S_FALSE, object->get_accDefaultAction(Child(CHILDID_SELF), &text));
  EXPECT_EQ(nullptr, text);
  object->Release();
}

// A modal box disables the window it belongs to: while the list or its window takes no input,
// a reader's actions are refused as a click would be, and the list says it is unavailable.
TEST_F(ListAccessibilityTest, ActionsAreRefusedWhileTheListOrItsWindowTakesNoInput) {
  IAccessible* object = Request();
  ASSERT_NE(nullptr, object);
  for (HWND disabled : {parent_, list_.GetHwnd()}) {
    SCOPED_TRACE(disabled == parent_ ? "window disabled" : "list disabled");
    ::EnableWindow(disabled, FALSE);
    EXPECT_EQ(E_FAIL, object->accDoDefaultAction(Child(1)));
    EXPECT_EQ(E_FAIL, object->accSelect(SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION, Child(1)));
    VARIANT state;
    ASSERT_EQ(S_OK, object->get_accState(Child(CHILDID_SELF), &state));
    EXPECT_TRUE(state.lVal & STATE_SYSTEM_UNAVAILABLE);
    EXPECT_EQ(-1, chosen_);
    ::EnableWindow(disabled, TRUE);
  }
  VARIANT state;
  ASSERT_EQ(S_OK, object->get_accState(Child(CHILDID_SELF), &state));
  EXPECT_FALSE(state.lVal & STATE_SYSTEM_UNAVAILABLE);
  ASSERT_EQ(S_OK, object->accSelect(SELFLAG_TAKESELECTION, Child(1)));
  EXPECT_EQ(0, chosen_);
  object->Release();
}

// The row's tip: the text the list offers for a row it cuts short, then the words.
TEST_F(ListAccessibilityTest, TheTipAddsTheRowsWordsToTheListsText) {
  struct Case {
    const wchar_t* offered;
    int cchTextMax;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {L"", 80, L"選択できません、給紙方法：カット紙"},
      {L"1 納品書", 80, L"1 納品書\r\n選択できません、給紙方法：カット紙"},
      {L"", 5, L"選択でき"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cchTextMax);
    wchar_t buffer[80] = {};
    std::wstring(c.offered).copy(buffer, 79);
    NMLVGETINFOTIPW tip = {};
    tip.pszText = buffer;
    tip.cchTextMax = c.cchTextMax;
    tip.iItem = 1;
    access_.OnGetInfoTip(tip);
    EXPECT_EQ(std::wstring(c.expected), std::wstring(buffer));
  }
}

// A client that holds the object after the list has gone is told so; nothing touches the
// window, and its reference still keeps the object alive.
TEST_F(ListAccessibilityTest, AClientHoldingTheObjectPastTheListsEndHearsItIsGone) {
  IAccessible* object = Request();
  ASSERT_NE(nullptr, object);
  long count = 0;
  ASSERT_EQ(S_OK, object->get_accChildCount(&count));
  EXPECT_EQ(2, count);

  ::DestroyWindow(list_.GetHwnd());
  EXPECT_EQ(CO_E_OBJNOTCONNECTED, object->get_accChildCount(&count));
  BSTR text = nullptr;
  EXPECT_EQ(CO_E_OBJNOTCONNECTED, object->get_accName(Child(1), &text));
  EXPECT_EQ(nullptr, text);
  VARIANT focus;
  EXPECT_EQ(CO_E_OBJNOTCONNECTED, object->get_accFocus(&focus));
  EXPECT_EQ(CO_E_OBJNOTCONNECTED, object->accDoDefaultAction(Child(1)));
  EXPECT_EQ(-1, chosen_);

  // Detached as the dialog ends, while the client still holds it.
  access_.Detach();
  EXPECT_EQ(CO_E_OBJNOTCONNECTED, object->get_accChildCount(&count));
  EXPECT_EQ(0u, object->Release());
}

}  // namespace
