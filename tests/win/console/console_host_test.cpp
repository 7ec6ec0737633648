// The console host answers a job's reports on the worker: no step crosses threads, a cancel
// from any thread stops the job at its next step, and only the job's end reaches the window.
#include <windows.h>
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "cmd/ConsoleHost.h"
#include "ScriptJob.h"

namespace {

// The reports sent to the windows of the thread that installs it, counted while it lives.
class SentReportCount {
 public:
  SentReportCount() { hook_ = ::SetWindowsHookExA(WH_CALLWNDPROC, &Count, nullptr, ::GetCurrentThreadId()); }
  ~SentReportCount() {
    if (hook_) ::UnhookWindowsHookEx(hook_);
  }
  SentReportCount(const SentReportCount&) = delete;
  SentReportCount& operator=(const SentReportCount&) = delete;

  bool IsHooked() const { return hook_ != nullptr; }
  static int count;

 private:
  static LRESULT CALLBACK Count(int code, WPARAM wParam, LPARAM lParam) {
    const CWPSTRUCT* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && sent->message == WM_PROGRESS_REPORT) ++count;
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }
  HHOOK hook_ = nullptr;
};
int SentReportCount::count = 0;

TEST(ConsoleHost, TheWorkersStepsAreAnsweredOnItsOwnThreadAndOnlyTheEndReachesTheWindow) {
  ConsoleHost host;
  ASSERT_TRUE(host.Create());
  const int kSteps = 200;
  int answeredGo = 0;
  ScriptJob job([&](ScriptJob& job) {
    job.SetProgressRange(kSteps);
    for (int i = 0; i < kSteps; ++i) answeredGo += job.StepProgress(true) ? 1 : 0;
    job.EndProgress(true);
  });

  // Proven with a host that sends: the hook sees the dialog's kind of reports.
  SentReportCount::count = 0;
  SentReportCount sent;
  ASSERT_TRUE(sent.IsHooked());
  ::SendMessageA(host.GetWindow(), WM_PROGRESS_REPORT, PROGRESS_QUERY, 0);
  ASSERT_EQ(1, SentReportCount::count);

  SentReportCount::count = 0;
  EXPECT_TRUE(job.RunWithProgress(host));
  EXPECT_EQ(kSteps, answeredGo);
  EXPECT_EQ(0, SentReportCount::count);
  // Once the run is over, a late report is told to stop.
  EXPECT_EQ(0, host.AnswerOnWorker(PROGRESS_STEP, 0));
}

TEST(ConsoleHost, ACancelFromAnyThreadStopsTheJobAtItsNextStepOrQuery) {
  ConsoleHost host;
  ASSERT_TRUE(host.Create());
  bool before = false, query = true, step = true;
  ScriptJob job([&](ScriptJob& job) {
    job.SetProgressRange(3);
    before = job.StepProgress(true);
    // As the console's control handler does, on a thread of its own.
    std::thread([&host] { host.RequestCancel(); }).join();
    query = job.CheckContinue(false);
    step = job.StepProgress(true);  // ends the job with a cancel
    job.EndProgress(true);          // too late: the first end counts
  });
  EXPECT_FALSE(job.RunWithProgress(host));
  EXPECT_TRUE(before);
  EXPECT_FALSE(query);
  EXPECT_FALSE(step);
}

}  // namespace
