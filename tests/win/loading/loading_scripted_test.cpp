// LoadThread against the scripted channel library: the calls and bytes on the wire, time-outs,
// failures and cancel, with the progress reports the dialog handled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LoadingFixtures.h"
#include "ScriptedChannel.h"
#include "SettingsFixtures.h"
#include "platform/Thread.h"
#include "printer/ChannelTypes.h"
#include "res/resource.h"
#include "ui/ProgressDlg.h"
#include "zqapi/ZQAPI.h"

namespace {

constexpr const char* kPrinter = "ScriptedPrinter";

class ScriptedLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ScriptedReset();
    ScriptedSetWaitLimit(0);  // scripted time-outs end at once
    UseChannels(true);
    log.mark = [] { return ScriptedCountCalls("ZQReceive"); };
  }

  // The bare command channel (available) and the framed one, or only the framed one.
  static void UseChannels(bool raw, WORD rawStatus = 1) {
    if (raw) {
      scripted::SetChannels({{ChannelCommandRaw, rawStatus, 0}, {ChannelCommand, 1, 0}});
    } else {
      scripted::SetChannels({{ChannelCommand, 1, 0}});
    }
  }
  static void QueueRecord(DWORD typeCode, int number) {
    scripted::QueueReply(ReplyOn(typeCode, Record(number, "Slip" + std::to_string(number))));
  }
  std::unique_ptr<ProfileFixture> MakeProfile(int slipMax) {
    return std::make_unique<ProfileFixture>("[{model}]\nSlipMax=" + std::to_string(slipMax) + "\n");
  }
  LoadRun Load(int slipMax) { return RunLoad(kPrinter, MakeProfile(slipMax)->model()); }

  ReportLog log;
};

TEST_F(ScriptedLoad, SendsEveryRequestFirstThenReadsTheRepliesInOrder) {
  for (int i = 1; i <= 3; ++i) QueueRecord(ChannelCommandRaw, i);
  LoadRun run = Load(3);

  ASSERT_TRUE(run.ok);
  ASSERT_EQ(3u, run.list.size());
  int number = 1;
  for (const auto& slip : run.list) {
    EXPECT_EQ(number, slip->GetByte(0));
    EXPECT_EQ("Slip" + std::to_string(number), slip->GetName());
    EXPECT_EQ(0x10, slip->GetWord(21));
    ++number;
  }
  EXPECT_EQ((std::vector<std::string>{"ZQInitialize", "ZQGetAvailableChannel", "ZQGetAvailableChannel", "ZQOpenChannel",
                                      "ZQSend", "ZQSend", "ZQSend", "ZQReceive", "ZQReceive", "ZQReceive", "ZQReceive",
                                      "ZQReceive", "ZQReceive", "ZQCloseChannel", "ZQRelease"}),
            scripted::CallNames());
  EXPECT_EQ((std::vector<std::string>{RequestOn(ChannelCommandRaw, 1), RequestOn(ChannelCommandRaw, 2),
                                      RequestOn(ChannelCommandRaw, 3)}),
            scripted::SentData());
  EXPECT_EQ(std::string("CM\x02\x00\x01\x02", 6), scripted::SentData()[1]);
}

// A real library's ZQRelease may start a thread and wait for it: the worker must release the
// library from its own code, not from thread detach under the loader lock, where that thread
// could never run. Once, before the run returns, with a load that succeeds or fails.
TEST_F(ScriptedLoad, TheWorkerReleasesTheLibraryWhereItsReleaseCanStartAThread) {
  struct Case {
    const char* name;
    bool replies;
  };
  for (const Case& c : {Case{"success", true}, Case{"no reply", false}}) {
    SCOPED_TRACE(c.name);
    ScriptedReset();
    ScriptedSetWaitLimit(0);
    UseChannels(true);
    if (c.replies) QueueRecord(ChannelCommandRaw, 1);
    ScriptedReleaseStartsThread(5000);
    const LoadRun run = Load(1);
    ScriptedReleaseStartsThread(0);
    EXPECT_EQ(c.replies, run.ok);

    const std::vector<ScriptedCall> releases = scripted::CallsOf("ZQRelease");
    ASSERT_EQ(1u, releases.size());  // logged before RunWithProgress returned
    EXPECT_EQ(ZQ_OK, releases[0].result);
    EXPECT_EQ(1, ScriptedCountCalls("ZQInitialize"));
    EXPECT_EQ(scripted::CallsOf("ZQInitialize").at(0).threadId, releases[0].threadId);
    EXPECT_EQ("ZQRelease", scripted::CallNames().back());
  }
}

TEST_F(ScriptedLoad, TheWorkerAloneTalksToTheLibraryWithTheProgramsArguments) {
  QueueRecord(ChannelCommandRaw, 1);
  ASSERT_TRUE(Load(1).ok);
  std::vector<ScriptedCall> calls = scripted::Calls();
  ASSERT_FALSE(calls.empty());
  for (const ScriptedCall& call : calls) {
    EXPECT_NE(::GetCurrentThreadId(), call.threadId) << call.function;
    EXPECT_EQ(calls[0].threadId, call.threadId) << call.function;
  }
  EXPECT_EQ(0, ScriptedInitDepth(calls[0].threadId));  // released as the worker ended
  ScriptedCall open = scripted::CallsOf("ZQOpenChannel").at(0);
  EXPECT_EQ(1, open.nameKind);
  EXPECT_STREQ(kPrinter, open.printer);
  EXPECT_EQ(ChannelCommandRaw, open.typeCode);
  // Each reply: a probe that waits up to the time-out of string 10001, then the fetch.
  std::vector<ScriptedCall> receives = scripted::CallsOf("ZQReceive");
  ASSERT_EQ(2u, receives.size());
  EXPECT_EQ(5000, receives[0].timeout);
  EXPECT_EQ(ResultBufferTooSmall, receives[0].result);
  EXPECT_EQ(0, receives[1].timeout);
}

TEST_F(ScriptedLoad, TwoProgressStepsPerPresetAndABarRangeOfTwiceTheCount) {
  for (int i = 1; i <= 3; ++i) QueueRecord(ChannelCommandRaw, i);
  ASSERT_TRUE(Load(3).ok);
  ASSERT_FALSE(log.reports().empty());
  EXPECT_EQ(PROGRESS_RANGE, log.reports().front().code);
  EXPECT_EQ(6, log.reports().front().value);
  // Three steps before the first receive, then one after each reply.
  EXPECT_EQ((std::vector<int>{0, 0, 0, 2, 4, 6}), log.MarksOf(PROGRESS_STEP));
  EXPECT_EQ(1, log.Count(PROGRESS_END_OK));
  EXPECT_EQ(0, log.Count(PROGRESS_END_CANCEL));
}

// Without an available bare channel the requests go framed and the replies lose the frame.
struct FramedCase {
  const char* name;
  bool raw;
  WORD rawStatus;
};

class FramedLoad : public ScriptedLoad, public ::testing::WithParamInterface<FramedCase> {};

TEST_P(FramedLoad, UsesTheFramedCommandChannel) {
  UseChannels(GetParam().raw, GetParam().rawStatus);
  for (int i = 1; i <= 2; ++i) QueueRecord(ChannelCommand, i);
  LoadRun run = Load(2);

  ASSERT_TRUE(run.ok);
  EXPECT_EQ((std::vector<std::string>{Record(1, "Slip1"), Record(2, "Slip2")}), run.Records());
  EXPECT_EQ((std::vector<std::string>{RequestOn(ChannelCommand, 1), RequestOn(ChannelCommand, 2)}),
            scripted::SentData());
  EXPECT_EQ(std::string("\x03\x00\x07\x00"
                        "CM\x02\x00\x01\x01",
                        10),
            scripted::SentData().at(0));
  ASSERT_EQ(1u, scripted::CallsOf("ZQOpenChannel").size());
  EXPECT_EQ(ChannelCommand, scripted::CallsOf("ZQOpenChannel")[0].typeCode);
}

INSTANTIATE_TEST_SUITE_P(Channels, FramedLoad,
                         ::testing::Values(FramedCase{"RawAbsent", false, 0}, FramedCase{"RawNotAvailable", true, 0},
                                           FramedCase{"RawOtherBitsOnly", true, 0xFFFE}),
                         [](const ::testing::TestParamInfo<FramedCase>& info) { return info.param.name; });

TEST_F(ScriptedLoad, NoPresetsMeansNoRequestAndSuccessAtOnce) {
  LoadRun run = Load(0);
  EXPECT_TRUE(run.ok);
  EXPECT_TRUE(run.list.empty());
  EXPECT_EQ(0, ScriptedCountCalls("ZQSend"));
  EXPECT_EQ(0, ScriptedCountCalls("ZQReceive"));
  EXPECT_EQ(0, ScriptedCountCalls("ZQOpenChannel"));
  ASSERT_FALSE(log.reports().empty());
  EXPECT_EQ(0, log.reports().front().value);  // range 0
}

// Preset numbers are one byte: a larger SlipMax reads presets 1 to 255 and never wraps to 0.
TEST_F(ScriptedLoad, SlipMaxAbove255ReadsPresetsOneTo255) {
  for (int slipMax : {256, 1000}) {
    SCOPED_TRACE(slipMax);
    ScriptedReset();
    ScriptedSetWaitLimit(0);
    UseChannels(true);
    for (int i = 1; i <= 255; ++i) QueueRecord(ChannelCommandRaw, i);
    LoadRun run = Load(slipMax);
    ASSERT_TRUE(run.ok);
    ASSERT_EQ(255u, run.list.size());
    EXPECT_EQ(255, run.list.back()->GetByte(0));
    std::vector<std::string> sent = scripted::SentData();
    ASSERT_EQ(255u, sent.size());
    EXPECT_EQ(RequestOn(ChannelCommandRaw, 1), sent.front());
    EXPECT_EQ(RequestOn(ChannelCommandRaw, 255), sent.back());
  }
}

TEST_F(ScriptedLoad, AModelWithoutAProfileLoadsNothing) {
  LoadRun run = RunLoad(kPrinter, UniqueName("NoSuchModel"));
  EXPECT_TRUE(run.ok);
  EXPECT_TRUE(run.list.empty());
  EXPECT_EQ(0, ScriptedCountCalls("ZQSend"));
}

TEST_F(ScriptedLoad, TimeOutsAreRetriedWithoutMovingTheBar) {
  QueueRecord(ChannelCommandRaw, 1);
  ScriptedQueueTimeouts(3);
  QueueRecord(ChannelCommandRaw, 2);
  LoadRun run = Load(2);

  ASSERT_TRUE(run.ok);
  EXPECT_EQ((std::vector<std::string>{Record(1, "Slip1"), Record(2, "Slip2")}), run.Records());
  // One query before the first request; preset 2: three probes time out, each followed by a
  // query, then the probe and the fetch.
  EXPECT_EQ(7, ScriptedCountCalls("ZQReceive"));
  EXPECT_EQ((std::vector<int>{0, 3, 4, 5}), log.MarksOf(PROGRESS_QUERY));
  EXPECT_EQ((std::vector<int>{0, 0, 2, 7}), log.MarksOf(PROGRESS_STEP));
}

TEST_F(ScriptedLoad, TwelveTimeOutsFailTheLoad) {
  QueueRecord(ChannelCommandRaw, 1);
  ScriptedQueueTimeouts(12);
  QueueRecord(ChannelCommandRaw, 2);  // would come too late
  LoadRun run = Load(2);

  EXPECT_FALSE(run.ok);
  EXPECT_EQ(14, ScriptedCountCalls("ZQReceive"));
  EXPECT_EQ(1 + 12, log.Count(PROGRESS_QUERY));  // before the first request, then after each time-out
  EXPECT_EQ((std::vector<int>{0, 0, 2}), log.MarksOf(PROGRESS_STEP));  // none during the retries
  EXPECT_EQ(1, log.Count(PROGRESS_END_CANCEL));
  // The record for preset 2 was appended before its reply, and stays without one.
  EXPECT_EQ((std::vector<std::string>{Record(1, "Slip1"), std::string(1, '\x02')}), run.Records());
}

TEST_F(ScriptedLoad, ElevenTimeOutsStillSucceed) {
  ScriptedQueueTimeouts(11);
  QueueRecord(ChannelCommandRaw, 1);
  EXPECT_TRUE(Load(1).ok);
  EXPECT_EQ(13, ScriptedCountCalls("ZQReceive"));
}

TEST_F(ScriptedLoad, AReceiveErrorFailsAtOnceWithoutRetry) {
  QueueRecord(ChannelCommandRaw, 1);
  ScriptedQueueError(-5);
  LoadRun run = Load(3);
  EXPECT_FALSE(run.ok);
  EXPECT_EQ(3, ScriptedCountCalls("ZQReceive"));
  EXPECT_EQ(1, log.Count(PROGRESS_QUERY));  // the one before the first request
  EXPECT_EQ(2u, run.list.size());
}

class SendFailure : public ScriptedLoad, public ::testing::WithParamInterface<int> {};

TEST_P(SendFailure, StopsTheLoadWithAnEmptyList) {
  int k = GetParam();
  ScriptedFailSend(k, -5);
  LoadRun run = Load(3);
  EXPECT_FALSE(run.ok);
  EXPECT_TRUE(run.list.empty());
  EXPECT_EQ(k, ScriptedCountCalls("ZQSend"));
  EXPECT_EQ(0, ScriptedCountCalls("ZQReceive"));
  EXPECT_EQ(k - 1, log.Count(PROGRESS_STEP));  // the bar stands at k - 1
  EXPECT_EQ(1, log.Count(PROGRESS_END_CANCEL));
}

INSTANTIATE_TEST_SUITE_P(AtPreset, SendFailure, ::testing::Values(1, 2, 3));

class EmptyReply : public ScriptedLoad, public ::testing::WithParamInterface<int> {};

TEST_P(EmptyReply, FailsTheLoadWithTheRecordsUpToIt) {
  int k = GetParam();
  for (int i = 1; i <= 3; ++i) {
    if (i == k) {
      ScriptedQueueEmptyReply();
    } else {
      QueueRecord(ChannelCommandRaw, i);
    }
  }
  LoadRun run = Load(3);
  EXPECT_FALSE(run.ok);
  ASSERT_EQ(static_cast<size_t>(k), run.list.size());
  EXPECT_EQ(std::string(1, static_cast<char>(k)), run.Records().back());  // without its reply
  EXPECT_EQ(1, log.Count(PROGRESS_END_CANCEL));
}

INSTANTIATE_TEST_SUITE_P(AtPreset, EmptyReply, ::testing::Values(1, 3));

TEST_F(ScriptedLoad, AReplyWithoutTheMarkerLeavesAnUnloadedRecordAndTheLoadGoesOn) {
  QueueRecord(ChannelCommandRaw, 1);
  scripted::QueueReply("OK\r\nNG ;\x0C");
  QueueRecord(ChannelCommandRaw, 3);
  LoadRun run = Load(3);
  ASSERT_TRUE(run.ok);
  EXPECT_EQ((std::vector<std::string>{Record(1, "Slip1"), std::string(1, '\0'), Record(3, "Slip3")}), run.Records());
}

TEST_F(ScriptedLoad, CancelDuringTheRequestsStopsBeforeAnyReply) {
  for (int i = 1; i <= 3; ++i) QueueRecord(ChannelCommandRaw, i);
  // The user presses Cancel just as the first step arrives: that step answers 0.
  log.beforeSent = [](HWND dialog, const Report& report) {
    if (report.code == PROGRESS_STEP) ::SendMessageA(::GetDlgItem(dialog, IDC_BUTTON_CANCEL), BM_CLICK, 0, 0);
  };
  LoadRun run = Load(3);
  EXPECT_FALSE(run.ok);
  EXPECT_TRUE(run.list.empty());
  EXPECT_EQ(1, ScriptedCountCalls("ZQSend"));
  EXPECT_EQ(0, ScriptedCountCalls("ZQReceive"));
  EXPECT_EQ(1, log.Count(PROGRESS_END_CANCEL));
  EXPECT_EQ(1, ScriptedCountCalls("ZQCloseChannel"));
}

TEST_F(ScriptedLoad, CancelBeforeTheFirstRequestSendsNothing) {
  for (int i = 1; i <= 3; ++i) QueueRecord(ChannelCommandRaw, i);
  // The user presses Cancel while the job opens the printer, before its first request.
  log.beforeSent = [](HWND dialog, const Report& report) {
    if (report.code == PROGRESS_QUERY) ::SendMessageA(::GetDlgItem(dialog, IDC_BUTTON_CANCEL), BM_CLICK, 0, 0);
  };
  LoadRun run = Load(3);
  EXPECT_FALSE(run.ok);
  EXPECT_EQ(1, log.Count(PROGRESS_QUERY));
  EXPECT_EQ(0, ScriptedCountCalls("ZQSend"));
  EXPECT_EQ(1, log.Count(PROGRESS_END_CANCEL));
}

// Cancel while the worker waits for the reply to preset 2; how that attempt ends is the case.
struct CancelCase {
  const char* name;
  bool replyComes;
};

class CancelDuringReceive : public ScriptedLoad, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelDuringReceive, ClosesWithIdcancelOnceThatAttemptEnds) {
  ScriptedSetWaitLimit(-1);  // the receive really waits, up to 5000 ms
  QueueRecord(ChannelCommandRaw, 1);
  DWORD uiThread = ::GetCurrentThreadId();
  bool waited = false, clicked = false, stillWaiting = false, dialogOpen = false;
  platform::Thread user;
  user.Start([&]() -> DWORD {
    waited = ScriptedWaitForWaitingReceive(10000) != FALSE;
    clicked = ClickCancelOfProgressDialog(uiThread);
    stillWaiting = ScriptedWaitingReceives() == 1;
    dialogOpen = FindProgressDialog(uiThread) != nullptr;
    if (GetParam().replyComes) {
      QueueRecord(ChannelCommandRaw, 2);
    } else {
      ScriptedEndWaits();
    }
    return 0;
  });
  LoadRun run = Load(3);
  user.Wait();

  EXPECT_TRUE(waited);
  EXPECT_TRUE(clicked);
  EXPECT_TRUE(stillWaiting);
  EXPECT_TRUE(dialogOpen);
  EXPECT_FALSE(run.ok);
  // No attempt after the one that was waiting.
  EXPECT_EQ(GetParam().replyComes ? 4 : 3, ScriptedCountCalls("ZQReceive"));
  EXPECT_EQ(2u, run.list.size());
  EXPECT_EQ(GetParam().replyComes ? Record(2, "Slip2") : std::string(1, '\x02'), run.Records().back());
  EXPECT_EQ(1, log.Count(PROGRESS_END_CANCEL));
}

INSTANTIATE_TEST_SUITE_P(Attempt, CancelDuringReceive,
                         ::testing::Values(CancelCase{"TimesOut", false}, CancelCase{"BringsTheReply", true}),
                         [](const ::testing::TestParamInfo<CancelCase>& info) { return info.param.name; });

}  // namespace
