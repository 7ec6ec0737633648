// The paper selection dialog's list as a screen reader in another process reads it: through
// Active Accessibility and the events the program sends.
#include <windows.h>
#include <gtest/gtest.h>
#include <oleacc.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "EndToEnd.h"
#include "RemoteListView.h"
#include "UiDriver.h"

#include <initguid.h>
DEFINE_GUID(kReaderIidAccessible, 0x618736E0, 0x3C3D, 0x11CF, 0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71);

namespace {

// What a reader hears of each row of the mixed printer: name, description, and whether the row
// can be chosen. Preset 2 is the chosen row.
struct HeardRow {
  const char* name;
  const char* description;
  bool unavailable;
};
const HeardRow kMixedHeard[] = {
    {"0 [通常]", "選択できます", false},
    {"1 納品書", "選択できます、給紙方法：前トラクタ", false},
    {"2 請求書", "選択中、給紙方法：カット紙", false},
    {"3 [未定義]", "選択できません", true},
    {"4 宛名ラベル", "選択できません、給紙方法：ロール紙", true},
    {"6番 見積%1書", "選択できます、給紙方法：後トラクタ", false},
};

VARIANT Child(long id) {
  VARIANT child;
  ::VariantInit(&child);
  child.vt = VT_I4;
  child.lVal = id;
  return child;
}

std::string TakeText(BSTR text) {
  std::string result = text ? ToShiftJis(std::wstring(text, ::SysStringLen(text))) : std::string();
  ::SysFreeString(text);
  return result;
}

// The list's accessible object as AccessibleObjectFromWindow gives it to this process.
class ListReader {
 public:
  explicit ListReader(HWND list) {
    hr_ = ::AccessibleObjectFromWindow(list, static_cast<DWORD>(OBJID_CLIENT), kReaderIidAccessible,
                                       reinterpret_cast<void**>(&object_));
  }
  ~ListReader() {
    if (object_) object_->Release();
  }
  ListReader(const ListReader&) = delete;
  ListReader& operator=(const ListReader&) = delete;

  HRESULT result() const { return hr_; }
  IAccessible* get() const { return object_; }

  long Count() const {
    long count = -1;
    return SUCCEEDED(object_->get_accChildCount(&count)) ? count : -1;
  }
  long Role(long id) const {
    return IntOf([&](VARIANT* v) { return object_->get_accRole(Child(id), v); });
  }
  long State(long id) const {
    return IntOf([&](VARIANT* v) { return object_->get_accState(Child(id), v); });
  }
  std::string Name(long id) const {
    BSTR text = nullptr;
    object_->get_accName(Child(id), &text);
    return TakeText(text);
  }
  std::string Description(long id) const {
    BSTR text = nullptr;
    object_->get_accDescription(Child(id), &text);
    return TakeText(text);
  }
  // The child ids of the rows flagged checked.
  std::vector<long> CheckedRows() const {
    std::vector<long> checked;
    for (long id = 1; id <= Count(); ++id) {
      if (State(id) & STATE_SYSTEM_CHECKED) checked.push_back(id);
    }
    return checked;
  }

 private:
  template <typename Call>
  static long IntOf(Call call) {
    VARIANT value;
    ::VariantInit(&value);
    if (FAILED(call(&value)) || value.vt != VT_I4) return -1;
    return value.lVal;
  }

  IAccessible* object_ = nullptr;
  HRESULT hr_ = E_FAIL;
};

// One event as an out-of-context hook receives it.
struct HeardEvent {
  DWORD event;
  HWND hwnd;
  LONG object;
  LONG child;
};

// Events of other processes, as a screen reader hooks them: out of context, delivered to this
// thread while it handles its messages. Wine 8 delivers nothing to a hook that names the
// process, so the hook takes every other process's events and a test looks at its window's.
class EventListener {
 public:
  EventListener() {
    current_ = this;
    hook_ = ::SetWinEventHook(EVENT_OBJECT_REORDER, EVENT_OBJECT_DESCRIPTIONCHANGE, nullptr, &EventListener::Proc, 0, 0,
                              WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
  }
  ~EventListener() {
    if (hook_) ::UnhookWinEvent(hook_);
    current_ = nullptr;
  }
  EventListener(const EventListener&) = delete;
  EventListener& operator=(const EventListener&) = delete;

  bool IsHooked() const { return hook_ != nullptr; }
  void Clear() { events_.clear(); }
  bool Heard(DWORD event, HWND hwnd, LONG child) const {
    return std::any_of(events_.begin(), events_.end(), [&](const HeardEvent& e) {
      return e.event == event && e.hwnd == hwnd && e.object == OBJID_CLIENT && e.child == child;
    });
  }
  // Waits until the event has come.
  bool WaitFor(DWORD event, HWND hwnd, LONG child) const {
    return WaitUntil([&] { return Heard(event, hwnd, child); }, kHandledTimeoutMs);
  }

 private:
  static void CALLBACK Proc(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
    if (current_) current_->events_.push_back({event, hwnd, object, child});
  }

  static EventListener* current_;
  HWINEVENTHOOK hook_ = nullptr;
  std::vector<HeardEvent> events_;
};
EventListener* EventListener::current_ = nullptr;

class AccessibilityTest : public EndToEndTest {
 protected:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
  void TearDown() override {
    reader_.reset();
    ::CoUninitialize();
  }

  void Open(const char* printerLines, const char* profileLines, const std::vector<std::string>& faults = {}) {
    ServePrinter(printerLines, profileLines, faults);
    ASSERT_TRUE(StartProgram());
    dialog_ = WaitForDialog();
    ASSERT_NE(nullptr, dialog_);
    list_ = std::make_unique<RemoteListView>(::GetDlgItem(dialog_, kListId));
    ASSERT_TRUE(list_->IsUsable());
    reader_ = std::make_unique<ListReader>(list_->hwnd());
    ASSERT_EQ(S_OK, reader_->result());
    ASSERT_NE(nullptr, reader_->get());
  }

  void CloseWithEscape() {
    PostKey(list_->hwnd(), VK_ESCAPE);
    EXPECT_TRUE(program_.WaitForExit(kWindowTimeoutMs));
  }

  HWND dialog_ = nullptr;
  std::unique_ptr<RemoteListView> list_;
  std::unique_ptr<ListReader> reader_;
};

TEST_F(AccessibilityTest, EveryRowIsHeardWithItsNameStateAndPaperPath) {
  ASSERT_NO_FATAL_FAILURE(Open(kMixedPrinter, kMixedProfile, kMixedFaults));
  EXPECT_EQ(ROLE_SYSTEM_LIST, reader_->Role(CHILDID_SELF));
  EXPECT_EQ(shown::kListName, reader_->Name(CHILDID_SELF));
  ASSERT_EQ(static_cast<long>(std::size(kMixedHeard)), reader_->Count());
  for (long id = 1; id <= reader_->Count(); ++id) {
    SCOPED_TRACE(id);
    const HeardRow& row = kMixedHeard[id - 1];
    EXPECT_EQ(ROLE_SYSTEM_LISTITEM, reader_->Role(id));
    EXPECT_EQ(row.name, reader_->Name(id));
    EXPECT_EQ(row.description, reader_->Description(id));
    const long state = reader_->State(id);
    EXPECT_EQ(row.unavailable, (state & STATE_SYSTEM_UNAVAILABLE) != 0);
    EXPECT_EQ(STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE,
              state & (STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE));
    // The chosen row is the selected one, and has the keyboard focus with the list.
    const long chosenFlags = STATE_SYSTEM_CHECKED | STATE_SYSTEM_SELECTED | STATE_SYSTEM_FOCUSED;
    EXPECT_EQ(id == 3 ? chosenFlags : 0, state & chosenFlags);
  }
  // Ids past the rows are refused.
  VARIANT role;
  ::VariantInit(&role);
  EXPECT_EQ(E_INVALIDARG, reader_->get()->get_accRole(Child(reader_->Count() + 1), &role));
  CloseWithEscape();
}

TEST_F(AccessibilityTest, TheChosenRowMovesWithAClickAndStaysWhenSavesConfirmationIsCancelled) {
  ASSERT_NO_FATAL_FAILURE(Open(kMixedPrinter, kMixedProfile, kMixedFaults));
  EventListener listener;
  ASSERT_TRUE(listener.IsHooked());

  list_->Click(5);
  ASSERT_TRUE(WaitUntilHandled(dialog_, kHandledTimeoutMs));
  EXPECT_EQ(std::vector<long>{6}, reader_->CheckedRows());
  EXPECT_EQ("選択中、給紙方法：後トラクタ", reader_->Description(6));
  EXPECT_EQ("選択できます、給紙方法：カット紙", reader_->Description(3));
  // A reader hears the selection and focus move, and both rows' states change.
  HWND list = list_->hwnd();
  EXPECT_TRUE(listener.WaitFor(EVENT_OBJECT_SELECTION, list, 6));
  EXPECT_TRUE(listener.WaitFor(EVENT_OBJECT_FOCUS, list, 6));
  EXPECT_TRUE(listener.WaitFor(EVENT_OBJECT_STATECHANGE, list, 6));
  EXPECT_TRUE(listener.WaitFor(EVENT_OBJECT_STATECHANGE, list, 3));
  EXPECT_TRUE(listener.WaitFor(EVENT_OBJECT_DESCRIPTIONCHANGE, list, 6));

  // An unavailable row takes the selection but not the choice.
  listener.Clear();
  list_->Click(4);
  ASSERT_TRUE(WaitUntilHandled(dialog_, kHandledTimeoutMs));
  EXPECT_TRUE(listener.WaitFor(EVENT_OBJECT_SELECTION, list, 5));
  EXPECT_TRUE(reader_->State(5) & STATE_SYSTEM_SELECTED);
  EXPECT_EQ(std::vector<long>{6}, reader_->CheckedRows());
  EXPECT_FALSE(listener.Heard(EVENT_OBJECT_STATECHANGE, list, 6));

  // Enter on the chosen row, Enter on Save, and the confirmation cancelled: nothing changes.
  list_->Click(5);
  ASSERT_TRUE(WaitUntilHandled(dialog_, kHandledTimeoutMs));
  PostKey(list, VK_RETURN);
  HWND save = ::GetDlgItem(dialog_, kSaveId);
  ASSERT_TRUE(WaitUntil([&] { return FocusOf(program_.ThreadId()) == save; }, kHandledTimeoutMs));
  PostKey(save, VK_RETURN);
  HWND box = program_.WaitForWindow(shown::kConfirmCaption, kWindowTimeoutMs);
  ASSERT_NE(nullptr, box);
  PostClick(::GetDlgItem(box, IDCANCEL));
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(box); }, kWindowTimeoutMs));
  ASSERT_TRUE(WaitUntilHandled(dialog_, kHandledTimeoutMs));
  EXPECT_EQ(std::vector<long>{6}, reader_->CheckedRows());
  EXPECT_EQ("選択中、給紙方法：後トラクタ", reader_->Description(6));
  EXPECT_EQ("", SelectChannelLog());

  // Back from Save to the list: the reader hears the row the keyboard is on.
  listener.Clear();
  ::PostMessageA(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(list), TRUE);
  EXPECT_TRUE(listener.WaitFor(EVENT_OBJECT_FOCUS, list, 6));
  EXPECT_TRUE(reader_->State(6) & STATE_SYSTEM_FOCUSED);
  CloseWithEscape();
}

TEST_F(AccessibilityTest, TheDefaultActionAndTheSelectionChooseARowAsAClickDoes) {
  ASSERT_NO_FATAL_FAILURE(Open(kMixedPrinter, kMixedProfile, kMixedFaults));
  HWND save = ::GetDlgItem(dialog_, kSaveId);
  BSTR action = nullptr;
  ASSERT_EQ(S_OK, reader_->get()->get_accDefaultAction(Child(2), &action));
  EXPECT_EQ("選択", TakeText(action));

  ASSERT_EQ(S_OK, reader_->get()->accDoDefaultAction(Child(2)));
  ASSERT_TRUE(WaitUntilHandled(dialog_, kHandledTimeoutMs));
  EXPECT_EQ(kChosen, list_->StateImage(1));
  EXPECT_EQ(kAvailable, list_->StateImage(2));
  EXPECT_EQ(1, list_->SelectedRow());
  EXPECT_TRUE(::IsWindowEnabled(save));

  // An unavailable row: selected, Save disabled, the choice stays.
  ASSERT_EQ(S_OK, reader_->get()->accSelect(SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION, Child(4)));
  ASSERT_TRUE(WaitUntilHandled(dialog_, kHandledTimeoutMs));
  EXPECT_EQ(3, list_->SelectedRow());
  EXPECT_EQ(kChosen, list_->StateImage(1));
  EXPECT_FALSE(::IsWindowEnabled(save));
  EXPECT_EQ(E_INVALIDARG, reader_->get()->accSelect(SELFLAG_ADDSELECTION, Child(2)));

  ASSERT_EQ(S_OK, reader_->get()->accSelect(SELFLAG_TAKESELECTION, Child(6)));
  ASSERT_TRUE(WaitUntilHandled(dialog_, kHandledTimeoutMs));
  EXPECT_EQ(kChosen, list_->StateImage(5));
  EXPECT_TRUE(::IsWindowEnabled(save));
  VARIANT selection;
  ASSERT_EQ(S_OK, reader_->get()->get_accSelection(&selection));
  EXPECT_EQ(VT_I4, selection.vt);
  EXPECT_EQ(6, selection.lVal);
  CloseWithEscape();
}

// Save's question disables the dialog: a reader cannot choose another row behind it, and
// whatever happens to the list meanwhile, OK sends the preset the question named.
TEST_F(AccessibilityTest, WhileSavesQuestionIsOpenTheListRefusesActionsAndSaveSendsTheAskedPreset) {
  ASSERT_NO_FATAL_FAILURE(Open(kMixedPrinter, kMixedProfile, kMixedFaults));
  list_->Click(1);
  ASSERT_TRUE(WaitUntilHandled(dialog_, kHandledTimeoutMs));
  ASSERT_EQ(kChosen, list_->StateImage(1));
  PostClick(::GetDlgItem(dialog_, kSaveId));
  HWND box = program_.WaitForWindow(shown::kConfirmCaption, kWindowTimeoutMs);
  ASSERT_NE(nullptr, box);
  EXPECT_EQ(shown::Confirmation("1 納品書"), MessageBoxText(box));

  EXPECT_EQ(E_FAIL, reader_->get()->accDoDefaultAction(Child(6)));
  EXPECT_EQ(E_FAIL, reader_->get()->accSelect(SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION, Child(6)));
  EXPECT_TRUE(reader_->State(CHILDID_SELF) & STATE_SYSTEM_UNAVAILABLE);
  ASSERT_TRUE(WaitUntilHandled(dialog_, kHandledTimeoutMs));
  EXPECT_EQ(kAvailable, list_->StateImage(5));

  // A click that reaches the list behind the question still moves the chosen row.
  list_->Click(5);
  ASSERT_TRUE(WaitUntil([&] { return list_->StateImage(5) == kChosen; }, kHandledTimeoutMs));
  PostClick(::GetDlgItem(box, IDOK));
  ASSERT_TRUE(program_.WaitForExit(kWindowTimeoutMs));
  EXPECT_EQ(SelectFrame(1), SelectChannelLog());
}

TEST_F(AccessibilityTest, LocationHitTestAndNavigationFollowTheListsRows) {
  ASSERT_NO_FATAL_FAILURE(Open(kMixedPrinter, kMixedProfile, kMixedFaults));
  HWND list = list_->hwnd();
  for (long id = 1; id <= 3; ++id) {
    SCOPED_TRACE(id);
    RECT rect = list_->ItemRect(static_cast<int>(id) - 1);
    ::MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    long left = 0, top = 0, width = 0, height = 0;
    ASSERT_EQ(S_OK, reader_->get()->accLocation(&left, &top, &width, &height, Child(id)));
    EXPECT_EQ(rect.left, left);
    EXPECT_EQ(rect.top, top);
    EXPECT_EQ(rect.right - rect.left, width);
    EXPECT_EQ(rect.bottom - rect.top, height);
    VARIANT hit;
    ASSERT_EQ(S_OK, reader_->get()->accHitTest(left + 5, top + height / 2, &hit));
    EXPECT_EQ(VT_I4, hit.vt);
    EXPECT_EQ(id, hit.lVal);
  }
  // On the list's frame, above every row: the list itself; outside the list: nothing.
  RECT window;
  ::GetWindowRect(list, &window);
  VARIANT hit;
  ASSERT_EQ(S_OK, reader_->get()->accHitTest(window.left + 1, window.top + 1, &hit));
  EXPECT_EQ(VT_I4, hit.vt);
  EXPECT_EQ(CHILDID_SELF, hit.lVal);
  EXPECT_EQ(S_FALSE, reader_->get()->accHitTest(window.left - 5, window.top - 5, &hit));
  EXPECT_EQ(VT_EMPTY, hit.vt);

  struct Step {
    long from;
    long direction;
    long to;  // 0: none
  };
  const long count = reader_->Count();
  const Step steps[] = {
      {CHILDID_SELF, NAVDIR_FIRSTCHILD, 1},
      {CHILDID_SELF, NAVDIR_LASTCHILD, count},
      {1, NAVDIR_NEXT, 2},
      {2, NAVDIR_DOWN, 3},
      {3, NAVDIR_PREVIOUS, 2},
      {2, NAVDIR_UP, 1},
      {1, NAVDIR_PREVIOUS, 0},
      {count, NAVDIR_NEXT, 0},
      {2, NAVDIR_RIGHT, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::to_string(step.from) + " " + std::to_string(step.direction));
    VARIANT end;
    HRESULT hr = reader_->get()->accNavigate(step.direction, Child(step.from), &end);
    if (step.to == 0) {
      EXPECT_EQ(S_FALSE, hr);
      EXPECT_EQ(VT_EMPTY, end.vt);
    } else {
      ASSERT_EQ(S_OK, hr);
      EXPECT_EQ(step.to, end.lVal);
    }
  }
  CloseWithEscape();
}

TEST_F(AccessibilityTest, AfterF5TheReaderHearsTheNewList) {
  ASSERT_NO_FATAL_FAILURE(Open(kMixedPrinter, kMixedProfile, kMixedFaults));
  EventListener listener;
  ASSERT_TRUE(listener.IsHooked());
  ASSERT_NE(0, emulator_.start("printer \"" + printer_ +
                               "\"\nchannel 0x10010003 1\nchannel 1 1\n"
                               "preset 1 name=\"納品書B\" path=1 state=2\n"
                               "preset 2 name=\"請求書\" path=3 state=3\n"
                               "preset 3 name=\"見積書\" path=2 state=1\n"))
      << emulator_.lastError();
  PostKey(list_->hwnd(), VK_F5);
  ASSERT_TRUE(WaitUntil([&] { return list_->Count() > 1 && list_->Text(1, 0) == "1 納品書B"; }, kWindowTimeoutMs));
  ASSERT_TRUE(WaitUntilHandled(dialog_, kHandledTimeoutMs));

  EXPECT_TRUE(listener.WaitFor(EVENT_OBJECT_REORDER, list_->hwnd(), CHILDID_SELF));
  // SlipMax is 6: presets 4 to 6 are undefined now.
  ASSERT_EQ(7, reader_->Count());
  EXPECT_EQ("1 納品書B", reader_->Name(2));
  EXPECT_EQ("選択できません、給紙方法：カット紙", reader_->Description(3));
  EXPECT_TRUE(reader_->State(3) & STATE_SYSTEM_UNAVAILABLE);
  EXPECT_EQ("3 見積書", reader_->Name(4));
  EXPECT_EQ(std::vector<long>{4}, reader_->CheckedRows());
  EXPECT_EQ("選択中、給紙方法：後トラクタ", reader_->Description(4));
  CloseWithEscape();
}

// A reader that still holds the list's object once the dialog has gone gets failures, not a
// crash of the program or of itself.
TEST_F(AccessibilityTest, TheObjectAnswersGoneAfterTheDialogEnds) {
  ASSERT_NO_FATAL_FAILURE(Open(kMixedPrinter, kMixedProfile, kMixedFaults));
  ASSERT_EQ(static_cast<long>(std::size(kMixedHeard)), reader_->Count());
  CloseWithEscape();
  long count = 0;
  EXPECT_TRUE(FAILED(reader_->get()->get_accChildCount(&count)));
  BSTR name = nullptr;
  EXPECT_TRUE(FAILED(reader_->get()->get_accName(Child(1), &name)));
  EXPECT_EQ(nullptr, name);
}

}  // namespace
