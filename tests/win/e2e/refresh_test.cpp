// F5 in the paper selection dialog of the real program: the presets are read again while the
// dialog stays, after another user or the printer's panel has changed them; a cancelled reading
// that waits for a slow library leaves a dialog that still paints.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "EndToEnd.h"
#include "RemoteListView.h"
#include "TraceSetting.h"
#include "UiDriver.h"
#include "WholeFile.h"
#include "platform/Handle.h"
#include "res/resource.h"

namespace {

constexpr const char* kBefore =
    "channel 0x10010003 1\n"
    "channel 1 1\n"
    "preset 1 name=\"納品書\" path=1 state=1\n"
    "preset 2 name=\"請求書\" path=3 state=2\n"
    "preset 3 name=\"見積書\" path=2 state=2\n";

constexpr const char* kProfile =
    "SlipMax=4\r\n"
    "PrnDll=\"TrellumDemoDriver.dll\"\r\n"
    "PaperPath0001=101\r\n"
    "PaperPath0002=102\r\n"
    "PaperPath0003=103\r\n"
    "PaperPath0004=104\r\n";

struct Row {
  std::string text;
  std::string paperPath;
  UINT state;
};

class RefreshTest : public EndToEndTest {
 protected:
  void Open() {
    ServePrinter(kBefore, kProfile);
    ASSERT_TRUE(StartProgram());
    dialog_ = WaitForDialog();
    ASSERT_NE(nullptr, dialog_);
    list_ = std::make_unique<RemoteListView>(::GetDlgItem(dialog_, kListId));
    ASSERT_TRUE(list_->IsUsable());
  }

  // The printer as another user has left it; the emulator serves the same printer again.
  void ChangePrinter(const std::string& presetLines) {
    ASSERT_NE(0, emulator_.start("printer \"" + printer_ + "\"\nchannel 0x10010003 1\nchannel 1 1\n" + presetLines))
        << emulator_.lastError();
  }

  std::vector<Row> Rows() const {
    std::vector<Row> rows;
    for (int row = 0; row < list_->Count(); ++row) {
      rows.push_back({list_->Text(row, 0), list_->Text(row, 1), list_->StateImage(row)});
    }
    return rows;
  }

  // F5 with the focus where it is; true once the list shows `firstText` in row 1.
  bool Refresh(const std::string& firstText) {
    PostKey(FocusOf(program_.ThreadId()), VK_F5);
    return WaitUntil([&] { return list_->Count() > 1 && list_->Text(1, 0) == firstText; }, kWindowTimeoutMs) &&
           WaitUntilHandled(dialog_, kHandledTimeoutMs);
  }

  void ExpectRows(const std::vector<Row>& expected) const {
    std::vector<Row> rows = Rows();
    ASSERT_EQ(expected.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(expected[i].text, rows[i].text);
      EXPECT_EQ(expected[i].paperPath, rows[i].paperPath);
      EXPECT_EQ(expected[i].state, rows[i].state);
    }
  }

  HWND dialog_ = nullptr;
  std::unique_ptr<RemoteListView> list_;
};

TEST_F(RefreshTest, F5ShowsTheNewPresetsKeepsTheUsersChoiceAndTheColumnWidths) {
  ASSERT_NO_FATAL_FAILURE(Open());
  list_->Click(3);
  ASSERT_TRUE(WaitUntilHandled(dialog_, kHandledTimeoutMs));
  ASSERT_EQ(kChosen, list_->StateImage(3));
  list_->SetColumnWidth(0, 131);
  list_->SetColumnWidth(1, 97);

  // Preset 1 renamed, preset 2 made current on the panel, preset 4 defined.
  ASSERT_NO_FATAL_FAILURE(
      ChangePrinter("preset 1 name=\"納品書B\" path=1 state=2\n"
                    "preset 2 name=\"請求書\" path=3 state=1\n"
                    "preset 3 name=\"見積書\" path=2 state=2\n"
                    "preset 4 name=\"宛名ラベル\" path=4 state=2\n"));
  ASSERT_TRUE(Refresh("1 納品書B"));
  // The user's preset 3 is still the chosen row; the printer's current one is available.
  ExpectRows({{"0 [通常]", "", kAvailable},
              {"1 納品書B", "前トラクタ", kAvailable},
              {"2 請求書", "カット紙", kAvailable},
              {"3 見積書", "後トラクタ", kChosen},
              {"4 宛名ラベル", "ロール紙", kAvailable}});
  EXPECT_EQ(3, list_->SelectedRow());
  EXPECT_EQ(131, list_->ColumnWidth(0));
  EXPECT_EQ(97, list_->ColumnWidth(1));
  HWND save = ::GetDlgItem(dialog_, kSaveId);
  EXPECT_TRUE(::IsWindowEnabled(save));
  EXPECT_EQ(MAKELONG(kSaveId, DC_HASDEFID), static_cast<DWORD>(Ask(dialog_, DM_GETDEFID)));

  // Preset 3 can no longer be chosen: the printer's current preset is the chosen row again.
  ASSERT_NO_FATAL_FAILURE(
      ChangePrinter("preset 1 name=\"納品書C\" path=1 state=2\n"
                    "preset 2 name=\"請求書\" path=3 state=1\n"
                    "preset 3 name=\"見積書\" path=2 state=3\n"));
  ASSERT_TRUE(Refresh("1 納品書C"));
  ExpectRows({{"0 [通常]", "", kAvailable},
              {"1 納品書C", "前トラクタ", kAvailable},
              {"2 請求書", "カット紙", kChosen},
              {"3 見積書", "後トラクタ", kUnavailable},
              {"4 [未定義]", "", kUnavailable}});
  EXPECT_EQ(2, list_->SelectedRow());

  // Save selects the chosen preset as before.
  PostClick(save);
  HWND box = program_.WaitForWindow(shown::kConfirmCaption, kWindowTimeoutMs);
  ASSERT_NE(nullptr, box);
  EXPECT_EQ(shown::Confirmation("2 請求書"), MessageBoxText(box));
  PostClick(::GetDlgItem(box, IDOK));
  ASSERT_TRUE(program_.WaitForExit(kWindowTimeoutMs));
  EXPECT_EQ(SelectFrame(2), SelectChannelLog());
  EXPECT_EQ((StoredWidths{131, 97}), ReadStoredWidths());
}

// The chosen row the user never touched was the printer's current preset: after another user
// has made another preset current at the printer, F5 shows that one, and Save would keep it.
TEST_F(RefreshTest, WithoutAChoiceOfTheUsersF5ChoosesThePrintersNewCurrentPreset) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_EQ(kChosen, list_->StateImage(1));

  ASSERT_NO_FATAL_FAILURE(
      ChangePrinter("preset 1 name=\"納品書D\" path=1 state=2\n"
                    "preset 2 name=\"請求書\" path=3 state=2\n"
                    "preset 3 name=\"見積書\" path=2 state=1\n"));
  ASSERT_TRUE(Refresh("1 納品書D"));
  ExpectRows({{"0 [通常]", "", kAvailable},
              {"1 納品書D", "前トラクタ", kAvailable},
              {"2 請求書", "カット紙", kAvailable},
              {"3 見積書", "後トラクタ", kChosen},
              {"4 [未定義]", "", kUnavailable}});
  EXPECT_EQ(3, list_->SelectedRow());

  // The printer's current preset changes again: still nobody's choice, so F5 follows it.
  ASSERT_NO_FATAL_FAILURE(
      ChangePrinter("preset 1 name=\"納品書E\" path=1 state=2\n"
                    "preset 2 name=\"請求書\" path=3 state=1\n"
                    "preset 3 name=\"見積書\" path=2 state=2\n"));
  ASSERT_TRUE(Refresh("1 納品書E"));
  EXPECT_EQ(kChosen, list_->StateImage(2));
  EXPECT_EQ(kAvailable, list_->StateImage(3));
  EXPECT_EQ(2, list_->SelectedRow());

  HWND save = ::GetDlgItem(dialog_, kSaveId);
  PostClick(save);
  HWND box = program_.WaitForWindow(shown::kConfirmCaption, kWindowTimeoutMs);
  ASSERT_NE(nullptr, box);
  EXPECT_EQ(shown::Confirmation("2 請求書"), MessageBoxText(box));
  PostClick(::GetDlgItem(box, IDOK));
  ASSERT_TRUE(program_.WaitForExit(kWindowTimeoutMs));
  EXPECT_EQ(SelectFrame(2), SelectChannelLog());
}

TEST_F(RefreshTest, AFailedRefreshIsReportedAndTheListStaysAsItWas) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const std::vector<Row> before = Rows();
  emulator_.stop();
  PostKey(list_->hwnd(), VK_F5);
  HWND failure = program_.WaitForWindow(shown::kProgramTitle, kWindowTimeoutMs);
  ASSERT_NE(nullptr, failure);
  EXPECT_EQ(shown::kLoadFailed, MessageBoxText(failure));
  PostClick(::GetDlgItem(failure, IDOK));
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(failure); }, kWindowTimeoutMs));
  ASSERT_TRUE(WaitUntilHandled(dialog_, kHandledTimeoutMs));
  EXPECT_TRUE(::IsWindowVisible(dialog_));
  ExpectRows(before);

  PostKey(list_->hwnd(), VK_ESCAPE);
  EXPECT_TRUE(program_.WaitForExit(kWindowTimeoutMs));
}

// The stand-in library takes this long to close each channel, as a real one may, for the
// programs this process starts while the object lives.
class SlowChannelClose {
 public:
  explicit SlowChannelClose(DWORD ms) { ::SetEnvironmentVariableA("ZQAPI_CLOSE_DELAY_MS", std::to_string(ms).c_str()); }
  ~SlowChannelClose() { ::SetEnvironmentVariableA("ZQAPI_CLOSE_DELAY_MS", nullptr); }
  SlowChannelClose(const SlowChannelClose&) = delete;
  SlowChannelClose& operator=(const SlowChannelClose&) = delete;
};

size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

TEST_F(RefreshTest, ACancelledRefreshThatWaitsForASlowLibraryKeepsTheDialogAliveAndSaysSo) {
  // Long enough for the checks below on an emulated CPU too.
  const DWORD kCloseMs = ScaledTimeoutMs(5000);
  char temp[MAX_PATH];
  char file[MAX_PATH];
  ::GetTempPathA(MAX_PATH, temp);
  ::GetTempFileNameA(temp, "slw", 0, file);
  const std::string tracePath = file;
  TraceSetting trace(tracePath);
  SlowChannelClose slow(kCloseMs);
  // Each reply takes its time too, so that Cancel comes while the presets are being read.
  ServePrinter(kBefore, kProfile, {"--fault", "delay-ms=400"});
  ASSERT_TRUE(StartProgram());
  dialog_ = WaitForDialog();
  ASSERT_NE(nullptr, dialog_);
  ASSERT_TRUE(WaitUntilHandled(dialog_, kHandledTimeoutMs));
  const size_t closesBefore = CountOf(ReadWholeFile(tracePath), "ZQCloseChannel(");
  ASSERT_GT(closesBefore, 0u);
  const size_t sendsBefore = CountOf(ReadWholeFile(tracePath), "ZQSend(");

  PostKey(FocusOf(program_.ThreadId()), VK_F5);
  HWND progress = program_.WaitForWindow("通信中", kWindowTimeoutMs);
  ASSERT_NE(nullptr, progress);
  // Cancel while the presets are being read, with the channel open: a cancel that came before the
  // first request would leave no channel to close.
  ASSERT_TRUE(WaitUntil([&] { return CountOf(ReadWholeFile(tracePath), "ZQSend(") > sendsBefore; }, kHandledTimeoutMs));
  PostClick(::GetDlgItem(progress, IDC_BUTTON_CANCEL));
  const auto cancelled = ::GetTickCount64();
  // The job stops at its next reply and closes its channel, which takes the library kCloseMs.
  // Meanwhile the progress dialog stays, saying that the program is stopping, and the dialog
  // behind it paints.
  HWND text = ::GetDlgItem(progress, IDC_STATIC_TEXT);
  EXPECT_TRUE(WaitUntil([&] { return FromShiftJis(TextOf(text)).find(L"キャンセルします") != std::wstring::npos; },
                        kHandledTimeoutMs));
  // The dialog's thread runs its message loop (what it posts itself and the paints of its
  // windows are handled: Wine cannot tell another process whether a window has painted) while
  // the progress dialog stays up.
  int checks = 0;
  int visible = 0;
  while (::GetTickCount64() - cancelled < kCloseMs / 2) {
    EXPECT_TRUE(WaitUntilHandled(dialog_, ScaledTimeoutMs(1000))) << "check " << checks;
    EXPECT_TRUE(::IsWindow(progress)) << "check " << checks;
    if (::IsWindowVisible(progress)) ++visible;
    ++checks;
  }
  // The checks fell inside the library's close: it had not returned yet.
  EXPECT_EQ(CountOf(ReadWholeFile(tracePath), "ZQCloseChannel("), closesBefore);
  EXPECT_GT(checks, 0);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(progress); }, kWindowTimeoutMs));
  // The trace's writer has its own thread: the close's line comes a little after the call.
  EXPECT_TRUE(WaitUntil([&] { return CountOf(ReadWholeFile(tracePath), "ZQCloseChannel(") == closesBefore + 1; },
                        kHandledTimeoutMs));
  std::printf(
      "%d message-loop checks passed while the library closed its channel for %lu ms; the progress "
      "window was visible at %d of them\n",
      checks, static_cast<unsigned long>(kCloseMs), visible);
  // A refresh that did not finish says so, as a failed one does.
  HWND failure = program_.WaitForWindow(shown::kProgramTitle, kWindowTimeoutMs);
  ASSERT_NE(nullptr, failure);
  PostClick(::GetDlgItem(failure, IDOK));
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(failure); }, kWindowTimeoutMs));
  ::PostMessageA(dialog_, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(program_.WaitForExit(kWindowTimeoutMs));
  ::DeleteFileA(tracePath.c_str());
}

}  // namespace
