// ProgressDlg driven by a scripted worker: the six codes and their answers, cancel, the keys.
#include <gtest/gtest.h>

#include <vector>

#include "DialogWatch.h"
#include "platform/ResourceString.h"
#include "res/resource.h"

namespace {

// What the script saw, read on the test's thread once the run is over.
struct Seen {
  // The script pushes one answer per code it wants checked, but reads the position only at chosen
  // moments, so an index in one list does not match the same index in the other.
  std::vector<LRESULT> answers;
  std::vector<int> positions;
};

TEST(ProgressDlg, OpensWithItsTextAndTheCancelButtonFocused) {
  std::string text;
  bool visible = false, enabled = false, focused = false;
  ScriptedRun run = RunScripted(
      [&](const DialogWatch& dlg) {
        text = dlg.Text();
        // The script runs beside the dialog, which may not be on screen yet, so visibility is
        // polled instead of being read once.
        visible = WaitFor([&] { return dlg.IsVisible(); });
        enabled = dlg.CancelEnabled();
        focused = dlg.CancelHasFocus();
        // The end codes are posted, not sent, so the script does not wait for an answer from a
        // dialog that is closing.
        dlg.Post(PROGRESS_END_CANCEL);
      },
      IDS_LOADING);
  EXPECT_TRUE(run.gateReleased);
  EXPECT_EQ(platform::LoadResString(IDS_LOADING), text);
  // Comparing with the literal as well catches a wrong string in the resources, which the
  // comparison above would miss because both of its sides come from there.
  EXPECT_EQ(u8"プリンタから用紙情報を取得しています。", text);
  EXPECT_TRUE(visible);
  EXPECT_TRUE(enabled);
  EXPECT_TRUE(focused);
  EXPECT_EQ(IDCANCEL, run.result);
  EXPECT_FALSE(run.forcedClose);
}

TEST(ProgressDlg, AnswersEveryCodeAndClosesWithIdokAndAFullBar) {
  Seen seen;
  std::string shownText;
  int upper = -1;
  ScriptedRun run = RunScripted(
      [&](const DialogWatch& dlg) {
        dlg.SetRange(6);
        seen.answers.push_back(dlg.Send(PROGRESS_STEP));  // 1
        seen.positions.push_back(dlg.Pos());              // 1
        upper = dlg.Upper();
        seen.answers.push_back(dlg.Send(PROGRESS_QUERY));  // 1, the bar stays
        seen.positions.push_back(dlg.Pos());
        seen.answers.push_back(dlg.Send(PROGRESS_TEXT, IDS_CANCELLING));
        shownText = dlg.Text();
        seen.answers.push_back(dlg.Send(PROGRESS_RANGE, 6));  // answers 0 when sent, too
        seen.answers.push_back(dlg.Send(6));                  // unknown codes: ignored, 0
        seen.answers.push_back(dlg.Send(0x12345));
        // Reads 0, not 1: the PROGRESS_RANGE sent above set the position back, and the two unknown
        // codes did not move it.
        seen.positions.push_back(dlg.Pos());
        // One step out of six leaves the bar at 1, so the final position of 6 checked below can
        // only come from PROGRESS_END_OK.
        dlg.Send(PROGRESS_STEP);
        dlg.Post(PROGRESS_END_OK);
      },
      IDS_LOADING);
  EXPECT_EQ((std::vector<LRESULT>{1, 1, 0, 0, 0, 0}), seen.answers);
  EXPECT_EQ((std::vector<int>{1, 1, 0}), seen.positions);
  EXPECT_EQ(6, upper);
  EXPECT_EQ(u8"キャンセルします。\r\nしばらくお待ちください。", shownText);
  EXPECT_EQ(IDOK, run.result);
  EXPECT_EQ(6, run.finalPos);
  EXPECT_FALSE(run.forcedClose);
}

TEST(ProgressDlg, CancelShowsItsTextDisablesItselfAndOnlyChangesTheAnswers) {
  Seen seen;
  std::string text;
  bool enabledAfter = true, openAfter = false;
  ScriptedRun run = RunScripted(
      [&](const DialogWatch& dlg) {
        dlg.SetRange(4);
        // This step comes before the cancel and puts the bar at 1, so the two steps after it are
        // expected to give 2 and 3.
        dlg.Send(PROGRESS_STEP);
        dlg.ClickCancel();
        text = dlg.Text();
        enabledAfter = dlg.CancelEnabled();
        openAfter = dlg.IsOpen();
        seen.answers.push_back(dlg.Send(PROGRESS_STEP));  // the bar still moves, answer 0
        seen.positions.push_back(dlg.Pos());
        seen.answers.push_back(dlg.Send(PROGRESS_QUERY));
        seen.answers.push_back(dlg.Send(PROGRESS_STEP));
        seen.positions.push_back(dlg.Pos());
        dlg.Post(PROGRESS_END_CANCEL);
      },
      IDS_LOADING);
  EXPECT_EQ(u8"キャンセルします。\r\nしばらくお待ちください。", text);
  EXPECT_FALSE(enabledAfter);
  EXPECT_TRUE(openAfter);
  // After the cancel both a step and a plain query answer 0, which is how the worker learns that
  // it should stop.
  EXPECT_EQ((std::vector<LRESULT>{0, 0, 0}), seen.answers);
  EXPECT_EQ((std::vector<int>{2, 3}), seen.positions);
  EXPECT_EQ(IDCANCEL, run.result);
}

TEST(ProgressDlg, EndOkAfterACancelStillClosesWithIdokAndAFullBar) {
  ScriptedRun run = RunScripted(
      [&](const DialogWatch& dlg) {
        // With ten steps to go and only one made, IDOK and a full bar show that the end code
        // decides the result, even though Cancel was clicked first.
        dlg.SetRange(10);
        dlg.Send(PROGRESS_STEP);
        dlg.ClickCancel();
        dlg.Post(PROGRESS_END_OK);
      },
      IDS_LOADING);
  EXPECT_EQ(IDOK, run.result);
  EXPECT_EQ(10, run.finalPos);
  EXPECT_EQ(10, run.finalUpper);
}

// The bar keeps 16-bit bounds; the dialog keeps the whole number for the end.
struct RangeCase {
  // The number sent as the range, and the upper bound the bar is then expected to report.
  LPARAM range;
  int upper;
};

class ProgressRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(ProgressRange, BarTakesTheLow16BitsAndEndsFull) {
  int upper = -1, posAfterStep = -1;
  ScriptedRun run = RunScripted(
      [&](const DialogWatch& dlg) {
        dlg.SetRange(GetParam().range);
        upper = dlg.Upper();
        dlg.Send(PROGRESS_STEP);
        posAfterStep = dlg.Pos();
        dlg.Post(PROGRESS_END_OK);
      },
      IDS_LOADING);
  EXPECT_EQ(GetParam().upper, upper);
  // A bar whose upper bound is 0 has nowhere to go, so a step leaves it at 0. With the other
  // ranges one step gives 1.
  EXPECT_EQ(GetParam().upper == 0 ? 0 : 1, posAfterStep);
  EXPECT_EQ(IDOK, run.result);
  EXPECT_EQ(GetParam().upper, run.finalUpper);
  EXPECT_EQ(GetParam().upper, run.finalPos);
}

// The values cover an empty range, an ordinary one, the largest 16-bit bound and two that overflow
// it: 70000 - 65536 leaves 4464, and 0x10005 leaves 5.
INSTANTIATE_TEST_SUITE_P(Ranges, ProgressRange,
                         ::testing::Values(RangeCase{0, 0}, RangeCase{510, 510}, RangeCase{65535, 65535},
                                           RangeCase{70000, 70000 & 0xFFFF}, RangeCase{0x10005, 5}));

TEST(ProgressDlg, ASecondRangeResetsThePosition) {
  int pos = -1, upper = -1;
  RunScripted(
      [&](const DialogWatch& dlg) {
        dlg.SetRange(4);
        dlg.Send(PROGRESS_STEP);
        dlg.Send(PROGRESS_STEP);
        // The bar stands at 2 of 4 here. The new range must give 0 of 8, not carry the 2 over.
        dlg.SetRange(8);
        pos = dlg.Pos();
        upper = dlg.Upper();
        dlg.Post(PROGRESS_END_CANCEL);
      },
      IDS_LOADING);
  EXPECT_EQ(0, pos);
  EXPECT_EQ(8, upper);
}

// A run of steps moves the bar at once; its painting is put off for a moment, and the bar comes
// back on screen, at its true position, when the steps pause.
TEST(ProgressDlg, StepsMoveTheBarAtOnceAndItIsPaintedAgainWhenTheyPause) {
  std::vector<int> positions;
  bool shownAfterPause = false, shownAfterRange = false;
  int posWhenShown = -1;
  ScriptedRun run = RunScripted(
      [&](const DialogWatch& dlg) {
        // The bar's visible flag is what the test takes as the sign that it is being painted
        // again.
        HWND bar = ::GetDlgItem(dlg.hwnd(), IDC_PROGRESS);
        dlg.SetRange(20);
        for (int i = 0; i < 5; ++i) {
          dlg.Send(PROGRESS_STEP);
          positions.push_back(dlg.Pos());
        }
        // Only the bar's return is waited for. The positions above are read straight after each
        // step, since they must be right even while painting is put off.
        shownAfterPause = WaitFor([&] { return ::IsWindowVisible(bar) != FALSE; }, 5000);
        posWhenShown = dlg.Pos();
        // This step puts the painting off again, so the range that follows has something to undo.
        // The flag is then read without a wait, because it must be set by the time the send
        // returns.
        dlg.Send(PROGRESS_STEP);
        dlg.Send(PROGRESS_RANGE, 8);  // a new range paints at once, whatever was put off
        shownAfterRange = ::IsWindowVisible(bar) != FALSE;
        dlg.Send(PROGRESS_STEP);
        dlg.Post(PROGRESS_END_OK);
      },
      IDS_LOADING);
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5}), positions);
  EXPECT_TRUE(shownAfterPause);
  EXPECT_EQ(5, posWhenShown);
  EXPECT_TRUE(shownAfterRange);
  EXPECT_EQ(IDOK, run.result);
  EXPECT_EQ(8, run.finalPos);
  EXPECT_FALSE(run.forcedClose);
}

TEST(ProgressDlg, EscapeAsksToCancelButNeitherKeyClosesTheDialog) {
  bool openAfterEnter = false, openAfterEscape = false, flushed = false;
  LRESULT answerAfterEnter = -1, answerAfterEscape = -1;
  std::string text;
  ScriptedRun run = RunScripted(
      [&](const DialogWatch& dlg) {
        WaitFor([&] { return dlg.IsVisible(); });
        ::PostMessageA(dlg.hwnd(), WM_KEYDOWN, VK_RETURN, 1);
        // Windows hands over sent messages ahead of posted ones, so without the flush the query
        // below could be answered before the posted Enter was handled.
        flushed = dlg.Flush();
        openAfterEnter = dlg.IsOpen();
        answerAfterEnter = dlg.Send(PROGRESS_QUERY);
        dlg.PostKey(VK_ESCAPE);
        // The key is only posted, so the disabled button is the sign that Escape has been taken as
        // a cancel. Reading the text earlier could still find the loading text.
        WaitFor([&] { return !dlg.CancelEnabled(); });
        text = dlg.Text();
        answerAfterEscape = dlg.Send(PROGRESS_QUERY);
        // A second Escape, and Enter, once cancelled: still open.
        dlg.PostKey(VK_ESCAPE);
        dlg.PostKey(VK_RETURN);
        dlg.Flush();
        openAfterEscape = dlg.IsOpen();
        dlg.Post(PROGRESS_END_OK);
      },
      IDS_LOADING);
  EXPECT_TRUE(flushed);
  EXPECT_TRUE(openAfterEnter);
  EXPECT_EQ(1, answerAfterEnter);
  EXPECT_EQ(platform::LoadResString(IDS_CANCELLING), text);
  EXPECT_EQ(0, answerAfterEscape);
  EXPECT_TRUE(openAfterEscape);
  EXPECT_EQ(IDOK, run.result);
  EXPECT_FALSE(run.forcedClose);
}

TEST(ProgressDlg, CloseCommandAsksToCancelLikeTheButton) {
  LRESULT answer = -1;
  bool open = false;
  ScriptedRun run = RunScripted(
      [&](const DialogWatch& dlg) {
        ::SendMessageA(dlg.hwnd(), WM_CLOSE, 0, 0);
        // The dialog manager posts the close on as Cancel's command: a question sent at once may
        // come before it.
        WaitFor([&] { return !dlg.CancelEnabled(); });
        open = dlg.IsOpen();
        answer = dlg.Send(PROGRESS_STEP);
        dlg.Post(PROGRESS_END_CANCEL);
      },
      IDS_LOADING);
  EXPECT_TRUE(open);
  EXPECT_EQ(0, answer);
  EXPECT_EQ(IDCANCEL, run.result);
}

TEST(ProgressDlg, AfterItClosesSentCodesAnswerZeroAndPostsAreLost) {
  HWND window = nullptr;
  ScriptedRun run = RunScripted(
      [&](const DialogWatch& dlg) {
        // The bare handle is kept so that the checks after the run can address a window that no
        // longer exists.
        window = dlg.hwnd();
        dlg.Post(PROGRESS_END_OK);
        WaitFor([&] { return !dlg.IsOpen(); });
      },
      IDS_LOADING);
  // The checks below mean something only if the dialog really closed by the end code, so the test
  // stops here otherwise.
  ASSERT_EQ(IDOK, run.result);
  // Sending to a destroyed window returns 0, the same answer as after a cancel, so a worker that
  // asks too late is also told to stop.
  EXPECT_EQ(0, ::SendMessageA(window, WM_PROGRESS_REPORT, PROGRESS_QUERY, 0));
  EXPECT_FALSE(::PostMessageA(window, WM_PROGRESS_REPORT, PROGRESS_END_OK, 0));
}

}  // namespace
