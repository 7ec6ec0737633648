// BackThread around a scripted job: the run's result, the start gate, reports after the end,
// and the runs that cannot start.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <new>
#include <stdexcept>

#include "DialogWatch.h"
#include "ScriptJob.h"
#include "platform/Thread.h"
#include "res/resource.h"
#include "ui/ResourceValues.h"

namespace {

// The progress dialog the job reports to, while it is open.
DialogWatch DialogOf(const ScriptJob& job) { return DialogWatch(job.Host()->GetReportWindow()); }

// Runs the job behind a progress dialog with that parent.
bool RunBehindDialog(ScriptJob& job, HWND parent) {
  ProgressDlg dialog(IDS_LOADING, parent);
  return job.RunWithProgress(dialog);
}

TEST(BackThread, RunWithProgressIsTrueOnlyWhenTheJobEndsWithSuccess) {
  ScriptJob ok([](ScriptJob& job) {
    job.SetProgressRange(2);
    job.StepProgress(true);
    job.StepProgress(true);
    job.EndProgress(true);
  });
  EXPECT_TRUE(RunBehindDialog(ok, nullptr));

  ScriptJob failed([](ScriptJob& job) {
    job.SetProgressRange(2);
    job.StepProgress(true);
    job.EndProgress(false);
  });
  EXPECT_FALSE(RunBehindDialog(failed, nullptr));
}

TEST(BackThread, CancelStopsTheJobAtItsNextStepOrQuery) {
  bool beforeCancel = false, query = true, queryAgain = true, step = true;
  ScriptJob job([&](ScriptJob& job) {
    job.SetProgressRange(3);
    beforeCancel = job.StepProgress(true);
    DialogOf(job).ClickCancel();
    // Without endOnCancel the answer says stop but the dialog stays open.
    query = job.CheckContinue(false);
    queryAgain = job.CheckContinue(false);
    step = job.StepProgress(true);  // posts the closing code 3
  });
  EXPECT_FALSE(RunBehindDialog(job, nullptr));
  EXPECT_TRUE(beforeCancel);
  EXPECT_FALSE(query);
  EXPECT_FALSE(queryAgain);
  EXPECT_FALSE(step);
}

TEST(BackThread, AStopAnswerWithoutEndOnCancelLeavesTheClosingToTheJob) {
  bool open = false;
  ScriptJob job([&](ScriptJob& job) {
    DialogOf(job).ClickCancel();
    job.StepProgress(false);
    job.CheckContinue(false);
    open = DialogOf(job).IsOpen();
    job.EndProgress(true);  // the job decides: success after all
  });
  EXPECT_TRUE(RunBehindDialog(job, nullptr));
  EXPECT_TRUE(open);
}

TEST(BackThread, ReportsAfterTheJobsEndStopTheJobWhileTheDialogWaitsForTheWorker) {
  bool step = true, query = true, closedBeforeTheWorkerEnded = true;
  ScriptJob job([&](ScriptJob& job) {
    job.EndProgress(true);
    step = job.StepProgress(true);
    query = job.CheckContinue(true);
    job.EndProgress(false);  // lost without harm
    // What the worker still does after its end (closing a slow library's channels) keeps the
    // dialog up: it would have closed within this bound if the end had been posted at once.
    closedBeforeTheWorkerEnded = WaitFor([&] { return !DialogOf(job).IsOpen(); }, 500);
  });
  EXPECT_TRUE(RunBehindDialog(job, nullptr));
  EXPECT_FALSE(step);
  EXPECT_FALSE(query);
  EXPECT_FALSE(closedBeforeTheWorkerEnded);
}

// A top-level window of the owner's thread that counts the paints it gets.
class PaintCounter {
 public:
  PaintCounter() {
    m_hwnd = ::CreateWindowExA(0, ClassName(), "paints", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 120, nullptr,
                               nullptr, nullptr, nullptr);
  }
  ~PaintCounter() { ::DestroyWindow(m_hwnd); }
  HWND hwnd() const { return m_hwnd; }
  static int Paints() { return s_paints; }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return ::DefWindowProcA(hwnd, message, wParam, lParam);
    PAINTSTRUCT paint;
    ::BeginPaint(hwnd, &paint);
    ::EndPaint(hwnd, &paint);
    ++s_paints;
    return 0;
  }
  static const char* ClassName() {
    static const char* name = [] {
      WNDCLASSA windowClass = {};
      windowClass.lpfnWndProc = &Proc;
      windowClass.lpszClassName = "TrellumTestPaintCounter";
      ::RegisterClassA(&windowClass);
      return windowClass.lpszClassName;
    }();
    return name;
  }

  static inline std::atomic<int> s_paints{0};
  HWND m_hwnd = nullptr;
};

TEST(BackThread, WhileTheWorkerStillWorksAfterItsEndTheOwnersWindowsPaintAndTheDialogStays) {
  PaintCounter owner;
  ASSERT_NE(owner.hwnd(), nullptr);
  bool painted = false, open = false;
  ScriptJob job([&](ScriptJob& job) {
    job.SetProgressRange(1);
    DialogOf(job).ClickCancel();
    job.StepProgress(true);  // the cancel is seen: the job ends
    // What the worker still does after its end: a library that takes its time to close the
    // channel. A window of the owner's needs painting meanwhile.
    const int before = PaintCounter::Paints();
    ::RedrawWindow(owner.hwnd(), nullptr, nullptr, RDW_INVALIDATE);
    painted = WaitFor([&] { return PaintCounter::Paints() > before; }, 5000);
    open = DialogOf(job).IsOpen();
  });
  EXPECT_FALSE(RunBehindDialog(job, owner.hwnd()));
  EXPECT_TRUE(painted);
  // ... and the progress dialog, which says that the run is stopping, is still up.
  EXPECT_TRUE(open);
}

TEST(BackThread, AJobCutShortByAnExceptionStillClosesTheDialog) {
  ScriptJob job([](ScriptJob& job) {
    job.SetProgressRange(2);
    job.StepProgress(true);
    throw std::bad_alloc();
  });
  EXPECT_FALSE(RunBehindDialog(job, nullptr));
  EXPECT_TRUE(job.ran);
}

TEST(BackThread, ReleasesTheStartGateOnlyOnceTheDialogIsUp) {
  bool visible = false;
  ScriptJob job([&](ScriptJob& job) {
    visible = DialogOf(job).IsOpen() && WaitFor([&] { return DialogOf(job).IsVisible(); });
    job.EndProgress(true);
  });
  EXPECT_TRUE(RunBehindDialog(job, nullptr));
  EXPECT_TRUE(visible);
}

// Counts the dialog windows created on the test's thread while it is installed.
class DialogCreationCounter {
 public:
  DialogCreationCounter() {
    count_ = 0;
    hook_ = ::SetWindowsHookExA(WH_CBT, &Hook, nullptr, ::GetCurrentThreadId());
  }
  ~DialogCreationCounter() { ::UnhookWindowsHookEx(hook_); }
  int count() const { return count_; }

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
      const CBT_CREATEWNDA* create = reinterpret_cast<const CBT_CREATEWNDA*>(lParam);
      if (create->lpcs->lpszClass == MAKEINTRESOURCEA(32770)) ++count_;
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static int count_;
  HHOOK hook_;
};
int DialogCreationCounter::count_ = 0;

TEST(BackThread, AWorkerThatCannotStartShowsNoDialogAndFreesTheGate) {
  ScriptJob job([](ScriptJob& job) { job.EndProgress(true); });
  job.failStart = ERROR_NOT_ENOUGH_MEMORY;
  DialogCreationCounter dialogs;
  EXPECT_FALSE(RunBehindDialog(job, nullptr));
  EXPECT_EQ(0, dialogs.count());
  EXPECT_FALSE(job.ran);

  // The gate is free again: another thread takes it at once.
  bool taken = false;
  platform::Thread other;
  other.Start([&]() -> DWORD {
    taken = job.Gate().Lock(0);
    if (taken) job.Gate().Unlock();
    return 0;
  });
  other.Wait();
  EXPECT_TRUE(taken);
}

TEST(BackThread, ADialogThatCannotBeShownLetsTheJobGiveUp) {
  ScriptJob job([](ScriptJob& job) { job.EndProgress(true); });
  // A parent that is no window: the dialog cannot be created.
  HWND notAWindow = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x7FFF0));
  ASSERT_FALSE(::IsWindow(notAWindow));
  EXPECT_FALSE(RunBehindDialog(job, notAWindow));
  EXPECT_FALSE(job.passedGate);
  EXPECT_FALSE(job.ran);
}

// A host that fails: it throws from RunModal, before it releases the start gate or after it
// has (its report window then stays up and keeps answering "go on").
class ThrowingHost : public ProgressHost {
 public:
  ThrowingHost(bool releaseGate, const std::atomic<int>& steps) : releaseGate_(releaseGate), steps_(steps) {}
  ~ThrowingHost() override {
    if (window_) ::DestroyWindow(window_);
  }

  INT_PTR RunModal(platform::Mutex& startLock) override {
    if (releaseGate_) {
      window_ = ::CreateWindowExA(0, ClassName(), "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
      released_ = true;
      startLock.Unlock();
      // Answer the job until it has made a few steps, then fail.
      WaitFor([&] {
        MSG message;
        while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&message);
        return steps_ >= 3;
      });
    }
    throw std::runtime_error("the host failed");
  }
  bool IsStartGateReleased() const override { return released_; }
  HWND GetReportWindow() const override { return window_; }

 private:
  static LRESULT CALLBACK AnswerGoOn(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return message == WM_PROGRESS_REPORT ? 1 : ::DefWindowProcA(hwnd, message, wParam, lParam);
  }
  static const char* ClassName() {
    static const char* name = [] {
      WNDCLASSA windowClass = {};
      windowClass.lpfnWndProc = &AnswerGoOn;
      windowClass.lpszClassName = "TrellumTestAnsweringHost";
      ::RegisterClassA(&windowClass);
      return windowClass.lpszClassName;
    }();
    return name;
  }

  bool releaseGate_;
  const std::atomic<int>& steps_;
  bool released_ = false;
  HWND window_ = nullptr;
};

// Runs body on a thread of its own and waits up to ms for it: false when it did not end in
// time. A run that hangs then ends the test program, rather than the test hanging.
bool EndsWithin(DWORD ms, const std::function<void()>& body) {
  platform::Thread runner;
  runner.Start([&]() -> DWORD {
    body();
    return 0;
  });
  if (runner.Wait(ms)) return true;
  ADD_FAILURE() << "the run did not end within " << ms << " ms";
  std::fflush(stdout);
  ::ExitProcess(1);
}

TEST(BackThread, AHostThatThrowsLetsTheJobGiveUpAndTheRunEnds) {
  struct Case {
    const char* name;
    bool releaseGate;
  };
  for (const Case& c : {Case{"before the gate", false}, Case{"after the gate, window up", true}}) {
    SCOPED_TRACE(c.name);
    std::atomic<int> steps{0};
    bool stopped = false, threw = false;
    ScriptJob job([&](ScriptJob& job) {
      job.SetProgressRange(1000);
      for (int i = 0; i < 1000 && !stopped; ++i) {
        if (job.StepProgress(true)) {
          ++steps;
        } else {
          stopped = true;
        }
      }
    });
    EXPECT_TRUE(EndsWithin(30000, [&] {
      ThrowingHost host(c.releaseGate, steps);
      try {
        job.RunWithProgress(host);
      } catch (const std::runtime_error&) {
        threw = true;
      }
    }));
    EXPECT_TRUE(threw);  // the exception goes on to the owner
    EXPECT_EQ(c.releaseGate, job.passedGate);
    EXPECT_EQ(c.releaseGate, job.ran);
    if (c.releaseGate) {
      EXPECT_TRUE(stopped);  // told to stop at its next step after the failure
      EXPECT_LT(steps, 1000);
    }
  }
}

// A host that keeps its report window after RunModal has returned, as the console program's
// does: the job's reports after its end must still be answered, or the run never ends.
class LingeringHost : public ProgressHost {
 public:
  ~LingeringHost() override {
    if (window_) ::DestroyWindow(window_);
  }
  INT_PTR RunModal(platform::Mutex& startLock) override {
    window_ = ::CreateWindowExA(0, ClassName(), "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ::SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    released_ = true;
    startLock.Unlock();
    MSG message;
    while (!ended_ && ::GetMessageA(&message, nullptr, 0, 0) > 0) ::DispatchMessageA(&message);
    return IDOK;
  }
  bool IsStartGateReleased() const override { return released_; }
  HWND GetReportWindow() const override { return window_; }

 private:
  static LRESULT CALLBACK Answer(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* host = reinterpret_cast<LingeringHost*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (message != WM_PROGRESS_REPORT || !host) return ::DefWindowProcA(hwnd, message, wParam, lParam);
    if (wParam == PROGRESS_END_OK || wParam == PROGRESS_END_CANCEL) host->ended_ = true;
    return 1;
  }
  static const char* ClassName() {
    static const char* name = [] {
      WNDCLASSA windowClass = {};
      windowClass.lpfnWndProc = &Answer;
      windowClass.lpszClassName = "TrellumTestLingeringHost";
      ::RegisterClassA(&windowClass);
      return windowClass.lpszClassName;
    }();
    return name;
  }

  bool released_ = false;
  bool ended_ = false;
  HWND window_ = nullptr;
};

TEST(BackThread, AHostWhoseWindowOutlivesItsLoopStillEndsTheRun) {
  int stepsAfterEnd = 0;
  ScriptJob job([&](ScriptJob& job) {
    job.SetProgressRange(1);
    job.EndProgress(true);
    // A report after the job's own end: answered (or refused), never left hanging.
    ::Sleep(50);
    for (int i = 0; i < 3; ++i) stepsAfterEnd += job.StepProgress(false) ? 1 : 0;
  });
  bool result = false;
  EXPECT_TRUE(EndsWithin(30000, [&] {
    LingeringHost host;
    result = job.RunWithProgress(host);
  }));
  EXPECT_TRUE(result);
  EXPECT_TRUE(job.ran);
  // The run was given up once the host returned: at most a step already on its way was
  // answered, the later ones were told to stop.
  EXPECT_LE(stepsAfterEnd, 1);
}

struct NumberCase {
  UINT id;
  int value;
};

class ResourceNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ResourceNumber, ReadsTheDecimalNumberAtTheStartOrZero) {
  EXPECT_EQ(GetParam().value, ReadResourceNumber(GetParam().id));
}

INSTANTIATE_TEST_SUITE_P(Strings, ResourceNumber,
                         ::testing::Values(NumberCase{IDS_RECEIVE_TIMEOUT, 5000}, NumberCase{IDS_RECEIVE_ATTEMPTS, 12},
                                           NumberCase{IDS_FIRST_ROW, 0},  // "0 [通常]"
                                           NumberCase{IDS_LOADING, 0}, NumberCase{4242, 0}));

}  // namespace
