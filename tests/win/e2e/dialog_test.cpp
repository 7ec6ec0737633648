// The paper selection dialog of the real program, driven from outside against the emulator.
#include <windows.h>
#include <gtest/gtest.h>

#include "EndToEnd.h"
#include "RemoteListView.h"
#include "UiDriver.h"

namespace {

struct Row {
  const char* text;
  const char* paperPath;
  LPARAM preset;
  UINT state;
};

// The mixed printer's rows: preset 5 has no record and no row; preset 1, marked current
// before preset 2, has given up the chosen state to it.
const Row kMixedRows[] = {
    {"0 [通常]", "", 0, kAvailable},
    {"1 納品書", "前トラクタ", 1, kAvailable},
    {"2 請求書", "カット紙", 2, kChosen},
    {"3 [未定義]", "", 3, kUnavailable},
    {"4 宛名ラベル", "ロール紙", 4, kUnavailable},
    {"6番 見積%1書", "後トラクタ", 6, kAvailable},
};

bool IsDefaultButton(HWND button) {
  return (::GetWindowLongA(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

class SelectDialogTest : public EndToEndTest {
 protected:
  // Starts the program for the mixed printer and waits for its dialog.
  void OpenMixed() {
    ServePrinter(kMixedPrinter, kMixedProfile, kMixedFaults);
    ASSERT_TRUE(StartProgram());
    dialog_ = WaitForDialog();
    ASSERT_NE(nullptr, dialog_);
    list_ = std::make_unique<RemoteListView>(::GetDlgItem(dialog_, kListId));
    save_ = ::GetDlgItem(dialog_, kSaveId);
    ASSERT_TRUE(list_->IsUsable());
  }

  // The one row that shows the chosen state; -1 when none does, -2 when several do.
  int ChosenRow() const {
    int chosen = -1;
    for (int row = 0; row < list_->Count(); ++row) {
      if (list_->StateImage(row) == kChosen) chosen = chosen == -1 ? row : -2;
    }
    return chosen;
  }

  void ClickAndWait(int row) {
    list_->Click(row);
    ASSERT_TRUE(WaitUntilHandled(dialog_, kHandledTimeoutMs));
  }

  // The confirmation box, once it is on screen.
  HWND WaitForConfirmation() const { return program_.WaitForWindow(shown::kConfirmCaption, kWindowTimeoutMs); }

  void AnswerAndWaitUntilGone(HWND box, int button) {
    PostClick(::GetDlgItem(box, button));
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(box); }, kWindowTimeoutMs));
  }

  HWND dialog_ = nullptr;
  HWND save_ = nullptr;
  std::unique_ptr<RemoteListView> list_;
};

TEST_F(SelectDialogTest, ListsEveryPresetWithItsNamePathStateAndNumber) {
  DeleteStoredWidths();
  ASSERT_NO_FATAL_FAILURE(OpenMixed());
  ASSERT_EQ(static_cast<int>(std::size(kMixedRows)), list_->Count());
  for (int row = 0; row < list_->Count(); ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(kMixedRows[row].text, list_->Text(row, 0));
    EXPECT_EQ(kMixedRows[row].paperPath, list_->Text(row, 1));
    EXPECT_EQ(kMixedRows[row].preset, list_->Data(row));
    EXPECT_EQ(kMixedRows[row].state, list_->StateImage(row));
  }
  EXPECT_EQ(2, list_->SelectedRow());
  EXPECT_TRUE(::IsWindowEnabled(save_));
  EXPECT_TRUE(IsDefaultButton(save_));
  EXPECT_EQ(list_->hwnd(), FocusOf(program_.ThreadId()));
  // Without stored widths both columns are 150 pixels wide.
  EXPECT_EQ(150, list_->ColumnWidth(0));
  EXPECT_EQ(150, list_->ColumnWidth(1));

  PostKey(list_->hwnd(), VK_ESCAPE);
  EXPECT_TRUE(program_.WaitForExit(kWindowTimeoutMs));
}

TEST_F(SelectDialogTest, TheChosenRowAndSaveFollowTheSelection) {
  ASSERT_NO_FATAL_FAILURE(OpenMixed());
  // An available row becomes the chosen one; the one before becomes available.
  ClickAndWait(1);
  EXPECT_EQ(1, ChosenRow());
  EXPECT_EQ(kAvailable, list_->StateImage(2));
  EXPECT_TRUE(::IsWindowEnabled(save_));
  EXPECT_TRUE(IsDefaultButton(save_));

  // An unavailable row leaves the chosen row alone and disables Save.
  ClickAndWait(4);
  EXPECT_EQ(4, list_->SelectedRow());
  EXPECT_EQ(1, ChosenRow());
  EXPECT_EQ(kUnavailable, list_->StateImage(4));
  EXPECT_FALSE(::IsWindowEnabled(save_));
  EXPECT_FALSE(IsDefaultButton(save_));

  // The first row can be chosen too.
  ClickAndWait(0);
  EXPECT_EQ(0, ChosenRow());
  EXPECT_EQ(kAvailable, list_->StateImage(1));
  EXPECT_TRUE(::IsWindowEnabled(save_));

  PostKey(list_->hwnd(), VK_ESCAPE);
  EXPECT_TRUE(program_.WaitForExit(kWindowTimeoutMs));
}

TEST_F(SelectDialogTest, AClickThatSelectsNoRowChangesNothing) {
  ServePrinter(
      "channel 0x10010003 1\n"
      "channel 1 1\n"
      "preset 1 name=\"納品書\" path=1 state=1\n"
      "preset 2 name=\"宛名ラベル\" path=4 state=3\n",
      "SlipMax=2\r\n");
  ASSERT_TRUE(StartProgram());
  dialog_ = WaitForDialog();
  ASSERT_NE(nullptr, dialog_);
  list_ = std::make_unique<RemoteListView>(::GetDlgItem(dialog_, kListId));
  save_ = ::GetDlgItem(dialog_, kSaveId);
  ASSERT_EQ(3, list_->Count());
  RECT last = list_->ItemRect(2);
  RECT client = {};
  ::GetClientRect(list_->hwnd(), &client);
  ASSERT_LT(last.bottom + 4, client.bottom);
  const POINT belowTheRows = {last.left + 40, last.bottom + 4};

  // With the chosen row selected: Save stays enabled and default.
  list_->ClickAt(belowTheRows);
  ASSERT_TRUE(WaitUntilHandled(dialog_, kHandledTimeoutMs));
  EXPECT_EQ(-1, list_->SelectedRow());
  EXPECT_EQ(1, ChosenRow());
  EXPECT_TRUE(::IsWindowEnabled(save_));
  EXPECT_TRUE(IsDefaultButton(save_));

  // After an unavailable row: Save stays disabled, the chosen row stays.
  ClickAndWait(2);
  ASSERT_FALSE(::IsWindowEnabled(save_));
  list_->ClickAt(belowTheRows);
  ASSERT_TRUE(WaitUntilHandled(dialog_, kHandledTimeoutMs));
  EXPECT_EQ(-1, list_->SelectedRow());
  EXPECT_EQ(1, ChosenRow());
  EXPECT_EQ(kAvailable, list_->StateImage(0));
  EXPECT_FALSE(::IsWindowEnabled(save_));

  PostKey(list_->hwnd(), VK_ESCAPE);
  EXPECT_TRUE(program_.WaitForExit(kWindowTimeoutMs));
}

TEST_F(SelectDialogTest, EnterMovesTheFocusToSaveAndCancelledConfirmationChangesNothing) {
  WriteStoredWidths(111, 112);
  ASSERT_NO_FATAL_FAILURE(OpenMixed());
  ClickAndWait(5);
  ASSERT_EQ(5, ChosenRow());
  ASSERT_EQ(list_->hwnd(), FocusOf(program_.ThreadId()));

  PostKey(list_->hwnd(), VK_RETURN);
  EXPECT_TRUE(WaitUntil([&] { return FocusOf(program_.ThreadId()) == save_; }, kHandledTimeoutMs));
  ASSERT_TRUE(WaitUntilHandled(dialog_, kHandledTimeoutMs));
  EXPECT_TRUE(::IsWindow(dialog_)) << "Enter must not end the dialog";

  // Enter again presses Save: the confirmation names the chosen row, per-cent sign and all.
  list_->SetColumnWidth(0, 101);
  list_->SetColumnWidth(1, 102);
  PostKey(save_, VK_RETURN);
  HWND box = WaitForConfirmation();
  ASSERT_NE(nullptr, box);
  EXPECT_EQ(shown::Confirmation("6番 見積%1書"), MessageBoxText(box));

  // Cancel: nothing is sent, the widths stay as stored, the dialog stays with its chosen row.
  AnswerAndWaitUntilGone(box, IDCANCEL);
  ASSERT_TRUE(WaitUntilHandled(dialog_, kHandledTimeoutMs));
  EXPECT_TRUE(::IsWindowVisible(dialog_));
  EXPECT_EQ(5, ChosenRow());
  EXPECT_EQ("", SelectChannelLog());
  EXPECT_EQ((StoredWidths{111, 112}), ReadStoredWidths());

  PostKey(list_->hwnd(), VK_ESCAPE);
  EXPECT_TRUE(program_.WaitForExit(kWindowTimeoutMs));
}

TEST_F(SelectDialogTest, DoubleClickOnAnAvailableRowSelectsItsPresetOnThePrinter) {
  ASSERT_NO_FATAL_FAILURE(OpenMixed());
  list_->SetColumnWidth(0, 140);
  list_->SetColumnWidth(1, 90);
  // An unavailable row does nothing on a double click.
  list_->DoubleClick(3);
  ASSERT_TRUE(WaitUntilHandled(dialog_, kHandledTimeoutMs));
  EXPECT_EQ(nullptr, program_.FindWindowByCaption(shown::kConfirmCaption));
  EXPECT_EQ(2, ChosenRow());

  list_->DoubleClick(1);
  HWND box = WaitForConfirmation();
  ASSERT_NE(nullptr, box);
  EXPECT_EQ(shown::Confirmation("1 納品書"), MessageBoxText(box));
  PostClick(::GetDlgItem(box, IDOK));

  // OK sends the select frame once on type code 1, stores the widths and ends the program.
  ASSERT_TRUE(program_.WaitForExit(kWindowTimeoutMs));
  EXPECT_EQ(SelectFrame(1), SelectChannelLog());
  EXPECT_EQ((StoredWidths{140, 90}), ReadStoredWidths());
  EXPECT_EQ("", emulator_.readLog(0x10000003)) << "the load uses the bare command channel only";
}

TEST_F(SelectDialogTest, SaveOnTheFirstRowSelectsPresetZero) {
  ASSERT_NO_FATAL_FAILURE(OpenMixed());
  ClickAndWait(0);
  ASSERT_EQ(0, ChosenRow());
  PostClick(save_);
  HWND box = WaitForConfirmation();
  ASSERT_NE(nullptr, box);
  EXPECT_EQ(shown::Confirmation("0 [通常]"), MessageBoxText(box));
  PostClick(::GetDlgItem(box, IDOK));
  ASSERT_TRUE(program_.WaitForExit(kWindowTimeoutMs));
  EXPECT_EQ(SelectFrame(0), SelectChannelLog());
}

TEST_F(SelectDialogTest, APrinterWithoutTypeCodeOneReportsTheFailedSelectAndStillEnds) {
  // No preset is current: the first row is chosen, and Save is enabled but not the default.
  ServePrinter(
      "channel 0x10010003 1\n"
      "preset 1 name=\"納品書\" path=1 state=2\n"
      "preset 2 name=\"請求書\" path=3 state=2\n",
      "SlipMax=2\r\nPrnDll=\"TrellumDemoDriver.dll\"\r\n");
  ASSERT_TRUE(StartProgram());
  HWND dialog = WaitForDialog();
  ASSERT_NE(nullptr, dialog);
  RemoteListView list(::GetDlgItem(dialog, kListId));
  HWND save = ::GetDlgItem(dialog, kSaveId);
  EXPECT_EQ(kChosen, list.StateImage(0));
  EXPECT_EQ(0, list.SelectedRow());
  EXPECT_TRUE(::IsWindowEnabled(save));
  EXPECT_FALSE(IsDefaultButton(save));
  list.SetColumnWidth(0, 77);
  list.SetColumnWidth(1, 66);

  PostClick(save);
  HWND box = program_.WaitForWindow(shown::kConfirmCaption, kWindowTimeoutMs);
  ASSERT_NE(nullptr, box);
  PostClick(::GetDlgItem(box, IDOK));

  HWND failure = program_.WaitForWindow(shown::kProgramTitle, kWindowTimeoutMs);
  ASSERT_NE(nullptr, failure);
  EXPECT_EQ(shown::kSelectFailed, MessageBoxText(failure));
  PostClick(::GetDlgItem(failure, IDOK));
  ASSERT_TRUE(program_.WaitForExit(kWindowTimeoutMs));
  EXPECT_EQ((StoredWidths{77, 66}), ReadStoredWidths());
}

TEST_F(SelectDialogTest, StoredWidthsAreUsedAsTheyAreAndEscapeStoresTheNewOnes) {
  WriteStoredWidths(0, 123);
  ASSERT_NO_FATAL_FAILURE(OpenMixed());
  EXPECT_EQ(0, list_->ColumnWidth(0));
  EXPECT_EQ(123, list_->ColumnWidth(1));

  list_->SetColumnWidth(0, 88);
  list_->SetColumnWidth(1, 99);
  PostKey(list_->hwnd(), VK_ESCAPE);
  ASSERT_TRUE(program_.WaitForExit(kWindowTimeoutMs));
  EXPECT_EQ((StoredWidths{88, 99}), ReadStoredWidths());
  EXPECT_EQ("", SelectChannelLog());
}

}  // namespace
