// LoadThread against the printer emulator through our ZQAPI.dll: the bytes the printer
// received, and the emulator's faults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LoadingFixtures.h"
#include "SettingsFixtures.h"
#include "platform/Handle.h"
#include "platform/Thread.h"
#include "printer/ChannelTypes.h"
#include "tests/win/common/EmulatorProcess.h"
#include "ui/ProgressDlg.h"

namespace {

constexpr const char* kPrinter = "EmulatedPrinter";
const char* const kBothChannels = "channel 0x10010003 1\nchannel 0x10000003 1\n";

// A printer with presets 1..count named "Preset<n>", its channels and faults.
std::string PrinterFile(int count, const std::string& channels, const std::string& faults = "") {
  std::string text = std::string("printer \"") + kPrinter + "\"\n" + channels;
  for (int i = 1; i <= count; ++i) {
    text += "preset " + std::to_string(i) + " name=\"Preset" + std::to_string(i) + "\" path=0x" +
            std::to_string(10 + i) + " state=2\n";
  }
  if (!faults.empty()) text += "fault " + faults + "\n";
  return text;
}

std::string EmulatedRecord(int number) { return Record(number, "Preset" + std::to_string(number), 0x10 + number); }

class EmulatorLoad : public ::testing::Test {
 protected:
  // Starts the emulator and loads slipMax presets from it.
  LoadRun Load(int slipMax, const std::string& printerFile) {
    if (emulator.start(printerFile) == 0) {
      ADD_FAILURE() << emulator.lastError();
      return LoadRun();
    }
    ProfileFixture profile("[{model}]\nSlipMax=" + std::to_string(slipMax) + "\n");
    return RunLoad(kPrinter, profile.model());
  }
  std::string Requests(DWORD typeCode, int count) {
    std::string bytes;
    for (int i = 1; i <= count; ++i) bytes += RequestOn(typeCode, i);
    return bytes;
  }

  EmulatorProcess emulator;
  ReportLog log;
};

TEST_F(EmulatorLoad, ReadsEveryPresetOverTheBareChannel) {
  LoadRun run = Load(3, PrinterFile(3, kBothChannels));
  ASSERT_TRUE(run.ok);
  EXPECT_EQ((std::vector<std::string>{EmulatedRecord(1), EmulatedRecord(2), EmulatedRecord(3)}), run.Records());
  EXPECT_EQ(Requests(ChannelCommandRaw, 3), emulator.readLog(ChannelCommandRaw));
  EXPECT_EQ("", emulator.readLog(ChannelCommand));
  EXPECT_EQ(6, log.Count(PROGRESS_STEP));
}

struct ChannelCase {
  const char* name;
  const char* channels;
};

class EmulatorFramed : public EmulatorLoad, public ::testing::WithParamInterface<ChannelCase> {};

TEST_P(EmulatorFramed, ReadsEveryPresetOverTheFramedChannel) {
  LoadRun run = Load(2, PrinterFile(2, GetParam().channels));
  ASSERT_TRUE(run.ok);
  EXPECT_EQ((std::vector<std::string>{EmulatedRecord(1), EmulatedRecord(2)}), run.Records());
  EXPECT_EQ(Requests(ChannelCommand, 2), emulator.readLog(ChannelCommand));
  EXPECT_EQ("", emulator.readLog(ChannelCommandRaw));
}

INSTANTIATE_TEST_SUITE_P(Channels, EmulatorFramed,
                         ::testing::Values(ChannelCase{"RawAbsent", "channel 0x10000003 1\n"},
                                           ChannelCase{"RawNotAvailable",
                                                       "channel 0x10010003 0\nchannel 0x10000003 1\n"}),
                         [](const ::testing::TestParamInfo<ChannelCase>& info) { return info.param.name; });

TEST_F(EmulatorLoad, NoPresetsSendsNothing) {
  LoadRun run = Load(0, PrinterFile(3, kBothChannels));
  EXPECT_TRUE(run.ok);
  EXPECT_TRUE(run.list.empty());
  EXPECT_EQ("", emulator.readLog(ChannelCommandRaw));
}

// A fault at request 2 of 3, and what the list holds afterwards.
struct FaultCase {
  const char* name;
  const char* fault;
  bool ok;
  int records;  // -1: depends on when the library notices
};

class EmulatorFault : public EmulatorLoad, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(EmulatorFault, EndsAsTheFaultRequires) {
  LoadRun run = Load(3, PrinterFile(3, kBothChannels, GetParam().fault));
  EXPECT_EQ(GetParam().ok, run.ok);
  if (GetParam().records >= 0) {
    EXPECT_EQ(static_cast<size_t>(GetParam().records), run.list.size());
  }
  EXPECT_EQ(1, log.Count(run.ok ? PROGRESS_END_OK : PROGRESS_END_CANCEL));
  if (!run.list.empty()) {
    EXPECT_EQ(EmulatedRecord(1), run.Records().front());
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, EmulatorFault,
                         ::testing::Values(FaultCase{"ReplyWithoutMarker", "no-cm-at=2", true, 3},  // record 2 stays 00
                                           FaultCase{"EmptyReply", "empty-at=2", false, 2},
                                           FaultCase{"SendRefused", "send-fail-at=2", false, 0},
                                           FaultCase{"ConnectionDropped", "drop-at=2", false, -1}),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

TEST_F(EmulatorLoad, ASlowReplyIsWaitedForAcrossATimeOut) {
  // The reply comes 6 s after its request: one 5 s attempt times out, the next one gets it.
  LoadRun run = Load(1, PrinterFile(1, kBothChannels, "delay-ms=6000"));
  ASSERT_TRUE(run.ok);
  EXPECT_EQ((std::vector<std::string>{EmulatedRecord(1)}), run.Records());
  EXPECT_EQ(1 + 1, log.Count(PROGRESS_QUERY));  // before the first request, then after the time-out
}

TEST_F(EmulatorLoad, CancelWhileWaitingForAReplyEndsAfterThatAttempt) {
  DWORD uiThread = ::GetCurrentThreadId();
  // The user clicks Cancel once the reply to preset 1 is in; no reply to request 2 comes.
  platform::Handle firstReplyIn(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
  int steps = 0;
  log.beforeSent = [&](HWND, const Report& report) {
    if (report.code == PROGRESS_STEP && ++steps == 4) ::SetEvent(firstReplyIn.get());
  };
  bool clicked = false;
  platform::Thread user;
  user.Start([&]() -> DWORD {
    if (::WaitForSingleObject(firstReplyIn.get(), 30000) == WAIT_OBJECT_0)
      clicked = ClickCancelOfProgressDialog(uiThread);
    return 0;
  });
  LoadRun run = Load(3, PrinterFile(3, kBothChannels, "silent-from=2"));
  ::SetEvent(firstReplyIn.get());  // releases the user thread if the load never got that far
  user.Wait();

  EXPECT_TRUE(clicked);
  EXPECT_FALSE(run.ok);
  EXPECT_EQ(1 + 1, log.Count(PROGRESS_QUERY));  // before the first request; one attempt, then the cancel answer
  EXPECT_EQ(2u, run.list.size());
}

}  // namespace
