// The console's control events reach the program's object only while it lives: a Ctrl+C as the
// process ends (the object being destroyed) touches nothing of it.
#include <windows.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "cmd/ConsoleControl.h"
#include "platform/Handle.h"

namespace {

const DWORD kBound = 30000;

// Counts what reaches it; with a gate, a Ctrl+C waits in the handler until the gate opens.
class Target : public ConsoleControlTarget {
 public:
  bool OnConsoleBreak() override {
    ++breaks;
    if (entered) ::SetEvent(entered.get());
    if (gate) ::WaitForSingleObject(gate.get(), kBound);
    return true;
  }
  void OnConsoleClose() override { ++closes; }

  std::atomic<int> breaks{0};
  std::atomic<int> closes{0};
  platform::Handle entered;
  platform::Handle gate;
};

TEST(ConsoleControl, EventsReachTheTargetWhileTheRouteLives) {
  Target target;
  {
    ConsoleControl route(target);
    EXPECT_TRUE(ConsoleControl::Dispatch(CTRL_C_EVENT));
    EXPECT_TRUE(ConsoleControl::Dispatch(CTRL_BREAK_EVENT));
    EXPECT_FALSE(ConsoleControl::Dispatch(CTRL_CLOSE_EVENT));
    // Events the program does not take stay the system's.
    EXPECT_FALSE(ConsoleControl::Dispatch(CTRL_LOGOFF_EVENT));
  }
  EXPECT_EQ(2, target.breaks);
  EXPECT_EQ(1, target.closes);

  // Once the route has ended, a Ctrl+C is taken (the process's own exit code stays) and reaches
  // nothing; a closing console is the system's again.
  EXPECT_TRUE(ConsoleControl::Dispatch(CTRL_C_EVENT));
  EXPECT_FALSE(ConsoleControl::Dispatch(CTRL_CLOSE_EVENT));
  EXPECT_EQ(2, target.breaks);
  EXPECT_EQ(1, target.closes);
}

TEST(ConsoleControl, TheRoutesEndWaitsForAHandlerInsideTheTarget) {
  Target target;
  target.entered.reset(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
  target.gate.reset(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
  auto route = std::make_unique<ConsoleControl>(target);
  std::thread console([] { ConsoleControl::Dispatch(CTRL_C_EVENT); });
  ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(target.entered.get(), kBound));

  platform::Handle ended(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
  std::thread ending([&] {
    route.reset();
    ::SetEvent(ended.get());
  });
  // While the handler is inside the target, the route does not end.
  EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), ::WaitForSingleObject(ended.get(), 300));
  ::SetEvent(target.gate.get());
  EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(ended.get(), kBound));
  console.join();
  ending.join();
  EXPECT_EQ(1, target.breaks);
}

}  // namespace
