// ZQPrinter against the scripted channel library: lookups, opens, sends, receives, threads.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ScriptedChannel.h"
#include "platform/Handle.h"
#include "printer/ChannelLibrary.h"
#include "printer/ChannelLibraryScope.h"
#include "printer/ChannelTypes.h"
#include "printer/ZQPrinter.h"

namespace {

// Drives ZQPrinter against a channel library whose answers are scripted, checking both what the
// caller gets back and which calls reached the library. A test sets up channels and replies, makes
// a printer, calls it, then reads the recorded calls. Script and record are shared by all threads,
// so they are reset before each fixture test and again before each case of a table, and worker
// threads are joined before the record is read. The closing test runs a separate program and works
// from its log, which outlives that process.
constexpr int kTimeout = 5000;

// The length comes from the string and not from a terminator, so zero bytes inside a command
// survive.
BinaryData Bytes(const std::string& text) { return BinaryData(text.data(), static_cast<int>(text.size())); }

std::string Text(const BinaryData& data) {
  return std::string(reinterpret_cast<const char*>(data.GetData()), static_cast<size_t>(data.GetLength()));
}

// The calls a ZQPrinter made, leaving out the per-thread initialisation.
std::vector<std::string> ChannelCalls() {
  std::vector<std::string> names;
  for (const std::string& name : scripted::CallNames()) {
    // With these two dropped, a test can compare the whole remaining sequence with an exact list,
    // or show that it is empty.
    if (name != "ZQInitialize" && name != "ZQRelease") names.push_back(name);
  }
  return names;
}

// GoogleTest builds a new fixture object for each test, so the scope is entered before SetUp runs.
// Printers are locals of the test body and are destroyed before the fixture, which means they
// close their channels while this thread's scope is still open.
class ZQPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ScriptedReset();
    // No test here waits for a time-out on purpose longer than this.
    ScriptedSetWaitLimit(200);
  }

  using Names = std::vector<std::string>;

  ChannelLibraryScope channelLibrary_;  // the test's thread uses the library, as WinMain's does
};

TEST_F(ZQPrinterTest, TheProgramUsesTheLibraryThatIsAlreadyLoaded) { EXPECT_TRUE(ChannelLibrary::Get().IsLoaded()); }

TEST_F(ZQPrinterTest, TypeCodeZeroNamesNoChannelAndCallsNothing) {
  // The list holds a usable record with type code 0, so the zero results below come from refusing
  // the code itself and not from a record that is missing.
  scripted::SetChannels({{0, 1, 0}, {ChannelCommand, 1, 0}});
  ZQPrinter printer("PRN", 1);
  BinaryData buffer = Bytes("keep");
  EXPECT_EQ(0, printer.QueryChannel(0));
  EXPECT_EQ(ResultNoChannel, printer.Send(Bytes("x"), 0));
  EXPECT_EQ(ResultNoChannel, printer.Receive(buffer, kTimeout, 0));
  // A Receive that finds no channel leaves the caller's buffer alone, unlike one that fails after
  // reaching the library, which empties it.
  EXPECT_EQ("keep", Text(buffer));
  // Not even the channel list was asked for.
  EXPECT_EQ(Names(), ChannelCalls());
}

TEST_F(ZQPrinterTest, ListIsFetchedOnceByAskingItsSizeFirst) {
  scripted::SetChannels({{ChannelCommandRaw, 1, 0}, {ChannelCommand, 0x8003, 0xFFFF}, {ChannelData, 0, 0}});
  ZQPrinter printer(u8"ＺＱプリンタ 1", 1);
  EXPECT_EQ(1, printer.QueryChannel(ChannelCommandRaw));
  // The status comes back as the full 16-bit word, high bit included.
  EXPECT_EQ(0x8003, printer.QueryChannel(ChannelCommand));
  EXPECT_EQ(0, printer.QueryChannel(ChannelData));
  // A type code that is not in the list is answered from the list already held, so the two library
  // calls counted below cover all four lookups.
  EXPECT_EQ(0, printer.QueryChannel(0x12345678));

  const std::vector<ScriptedCall> calls = scripted::CallsOf("ZQGetAvailableChannel");
  ASSERT_EQ(2u, calls.size());
  // The first call passes no buffer and size 0. It is expected to fail with ResultBufferTooSmall,
  // and that failure is what brings back the size needed.
  EXPECT_FALSE(calls[0].bufferGiven);
  EXPECT_EQ(0, calls[0].sizeIn);
  EXPECT_EQ(ResultBufferTooSmall, calls[0].result);
  EXPECT_TRUE(calls[1].bufferGiven);
  // Three records of 8 bytes each make 24. The result of this second call is the number of
  // records, not of bytes.
  EXPECT_EQ(24, calls[1].sizeIn);
  EXPECT_EQ(3, calls[1].result);
  for (const ScriptedCall& call : calls) {
    EXPECT_EQ(1, call.nameKind);
    // In the system code page (932 here), as the library takes it.
    EXPECT_STREQ("ＺＱプリンタ 1", call.printer);
    EXPECT_TRUE(call.threadInitialised);
  }
}

// A library that fails, or reports success at once, gives no list; every lookup asks again.
TEST_F(ZQPrinterTest, NoListMeansNoChannelsAndEveryLookupAsksAgain) {
  for (int answer : {0, -1, -5}) {
    SCOPED_TRACE(answer);
    ScriptedReset();
    scripted::SetChannels({{ChannelCommand, 1, 0}});
    // The answer is given to every size question here, while the next test passes 1 to have it
    // given once.
    ScriptedListAnswersAtOnce(answer, -1);
    ZQPrinter printer("PRN", 1);
    BinaryData buffer = Bytes("keep");
    EXPECT_EQ(0, printer.QueryChannel(ChannelCommand));
    EXPECT_EQ(0, printer.QueryChannel(ChannelCommand));
    EXPECT_EQ(ResultNoChannel, printer.Send(Bytes("x"), ChannelCommand));
    EXPECT_EQ(ResultNoChannel, printer.Receive(buffer, kTimeout, ChannelCommand));
    EXPECT_EQ("keep", Text(buffer));
    // Two queries, one Send and one Receive make four lookups. Each asks for the size once and
    // stops there, because no answer was ResultBufferTooSmall.
    EXPECT_EQ(Names(4, "ZQGetAvailableChannel"), ChannelCalls());
  }
}

TEST_F(ZQPrinterTest, AFailedFetchKeepsNoListAndALaterLookupFindsTheChannels) {
  scripted::SetChannels({{ChannelCommand, 1, 0}});
  ScriptedListAnswersAtOnce(-5, 1);
  ZQPrinter printer("PRN", 1);
  EXPECT_EQ(0, printer.QueryChannel(ChannelCommand));
  EXPECT_EQ(1, printer.QueryChannel(ChannelCommand));
  EXPECT_EQ(1, printer.QueryChannel(ChannelCommand));
  // One call is the failed question, two are the size question and fetch of the second lookup, and
  // the third lookup adds none because the list is now kept.
  EXPECT_EQ(3, ScriptedCountCalls("ZQGetAvailableChannel"));
}

TEST_F(ZQPrinterTest, FetchFailureGivesNoList) {
  scripted::SetChannels({{ChannelCommand, 1, 0}});
  ScriptedListFetchFails(-6);
  ZQPrinter printer("PRN", 1);
  EXPECT_EQ(0, printer.QueryChannel(ChannelCommand));
  EXPECT_EQ(ResultNoChannel, printer.Send(Bytes("x"), ChannelCommand));
  // Both lookups get a size and then fail at the fetch, so each costs two calls. The fetch error
  // itself is not passed on: the caller sees status 0 or ResultNoChannel.
  EXPECT_EQ(4, ScriptedCountCalls("ZQGetAvailableChannel"));
}

TEST_F(ZQPrinterTest, TheFirstOfTwoRecordsWithOneTypeCodeIsUsed) {
  // The two records differ in status, so the 0 returned below shows that the first was taken.
  // Status 0 does not keep the channel from being opened and sent to.
  scripted::SetChannels({{ChannelCommand, 0, 0}, {ChannelCommand, 1, 0}});
  {
    ZQPrinter printer("PRN", 1);
    EXPECT_EQ(0, printer.QueryChannel(ChannelCommand));
    EXPECT_EQ(0, printer.Send(Bytes("a"), ChannelCommand));
    EXPECT_EQ(0, printer.Send(Bytes("b"), ChannelCommand));
  }
  // Both sends share the handle opened by the first, and the printer closes it once when the inner
  // block ends.
  EXPECT_EQ(1, ScriptedCountCalls("ZQOpenChannel"));
  EXPECT_EQ(1, ScriptedCountCalls("ZQCloseChannel"));
}

TEST_F(ZQPrinterTest, SendPassesTheBytesAsTheyAreOnTheOpenedChannel) {
  scripted::SetChannels({{ChannelCommandRaw, 1, 0}, {ChannelData, 1, 0}});
  ZQPrinter printer("PRN", 1);
  // The explicit length of 8 is needed: without it the string would end at the first zero byte,
  // after three characters.
  const std::string command("CN\x02\x00\x00\x1bSV", 8);
  EXPECT_EQ(0, printer.Send(Bytes(command), ChannelData));
  // Empty data still goes to the library as a send of its own and is not dropped.
  EXPECT_EQ(0, printer.Send(BinaryData(), ChannelData));

  const std::vector<ScriptedCall> opens = scripted::CallsOf("ZQOpenChannel");
  ASSERT_EQ(1u, opens.size());
  EXPECT_EQ(ChannelData, opens[0].typeCode);
  EXPECT_EQ(1, opens[0].nameKind);
  EXPECT_STREQ("PRN", opens[0].printer);
  const std::vector<ScriptedCall> sends = scripted::CallsOf("ZQSend");
  ASSERT_EQ(2u, sends.size());
  // A successful open returns the handle, so its recorded result must be the one the send used.
  EXPECT_EQ(opens[0].result, sends[0].handle);
  EXPECT_EQ(std::vector<std::string>({command, ""}), scripted::SentData());
}

TEST_F(ZQPrinterTest, ASendFailureIsReturnedUnchanged) {
  scripted::SetChannels({{ChannelCommand, 1, 0}});
  // The second send is scripted to fail with -5.
  ScriptedFailSend(2, -5);
  ZQPrinter printer("PRN", 1);
  EXPECT_EQ(0, printer.Send(Bytes("1"), ChannelCommand));
  EXPECT_EQ(-5, printer.Send(Bytes("2"), ChannelCommand));
  EXPECT_EQ(0, printer.Send(Bytes("3"), ChannelCommand));
  // A failed send does not close or reopen the channel; the third send goes out on the same
  // handle.
  EXPECT_EQ(1, ScriptedCountCalls("ZQOpenChannel"));
}

TEST_F(ZQPrinterTest, AFailedOpenIsTriedAgainOnTheNextCall) {
  scripted::SetChannels({{ChannelCommand, 1, 0}});
  ScriptedFailOpens(1, -6);
  ZQPrinter printer("PRN", 1);
  // The open's own code, -6, is replaced by ResultNoChannel, so a caller cannot tell a failed open
  // from a channel that is not listed.
  EXPECT_EQ(ResultNoChannel, printer.Send(Bytes("first"), ChannelCommand));
  EXPECT_EQ(0, printer.Send(Bytes("second"), ChannelCommand));
  // The two list calls both belong to the first Send. The failed open leaves the list in place, so
  // the second Send begins directly with ZQOpenChannel.
  EXPECT_EQ(Names({"ZQGetAvailableChannel", "ZQGetAvailableChannel", "ZQOpenChannel", "ZQOpenChannel", "ZQSend"}),
            ChannelCalls());
  EXPECT_EQ(std::vector<std::string>({"second"}), scripted::SentData());
}

TEST_F(ZQPrinterTest, EachOpenedHandleIsClosedOnceInListOrder) {
  // The channels are opened in a different order from the list, data before raw command, so that
  // closing in list order can be told from closing in opening order.
  scripted::SetChannels({{ChannelCommandRaw, 1, 0}, {ChannelCommand, 1, 0}, {ChannelData, 1, 0}});
  ScriptedSetFirstHandle(0);  // 0 is a handle like any other
  ScriptedQueueReply("r", 1);
  {
    ZQPrinter printer("PRN", 1);
    EXPECT_EQ(0, printer.Send(Bytes("d"), ChannelData));        // handle 0
    EXPECT_EQ(0, printer.Send(Bytes("c"), ChannelCommandRaw));  // handle 1
    BinaryData reply;
    EXPECT_EQ(1, printer.Receive(reply, kTimeout, ChannelCommandRaw));
    EXPECT_EQ(0, printer.Send(Bytes("c"), ChannelCommandRaw));
    // ChannelCommand is listed but was never used, and the later calls on ChannelCommandRaw reused
    // its handle, which leaves two open.
    EXPECT_EQ(2, ScriptedOpenHandles());
  }
  const std::vector<ScriptedCall> closes = scripted::CallsOf("ZQCloseChannel");
  ASSERT_EQ(2u, closes.size());
  // ChannelCommandRaw stands first in the list, so its handle 1 is closed before handle 0 of
  // ChannelData. A printer that took 0 for "not open" would miss the second close.
  EXPECT_EQ(1, closes[0].handle);
  EXPECT_EQ(0, closes[1].handle);
  EXPECT_EQ(0, closes[0].result);
  EXPECT_EQ(0, closes[1].result);
  EXPECT_EQ(0, ScriptedOpenHandles());
}

TEST_F(ZQPrinterTest, NothingOpenedMeansNothingClosed) {
  scripted::SetChannels({{ChannelCommand, 1, 0}});
  ScriptedFailOpens(5, -6);
  {
    // Three ways to end without a handle: the list was read but nothing opened, the open failed,
    // or the printer was never used. The block ends before the count so that all three destructors
    // have run.
    ZQPrinter queried("PRN", 1);
    EXPECT_EQ(1, queried.QueryChannel(ChannelCommand));
    ZQPrinter failed("PRN", 1);
    EXPECT_EQ(ResultNoChannel, failed.Send(Bytes("x"), ChannelCommand));
    ZQPrinter idle("PRN", 1);
  }
  EXPECT_EQ(0, ScriptedCountCalls("ZQCloseChannel"));
}

TEST_F(ZQPrinterTest, AReplyThatFitsIsTakenByOneReceive) {
  scripted::SetChannels({{ChannelCommand, 1, 0}});
  ScriptedQueueReply("abc", 3);
  ZQPrinter printer("PRN", 1);
  // The buffer's length going in is the room offered to the library. The 3-byte reply then cuts it
  // down from 10 to 3.
  BinaryData buffer(BinaryData::BYTE(0x55), 10);
  EXPECT_EQ(3, printer.Receive(buffer, 1234, ChannelCommand));
  EXPECT_EQ("abc", Text(buffer));
  const std::vector<ScriptedCall> receives = scripted::CallsOf("ZQReceive");
  ASSERT_EQ(1u, receives.size());
  EXPECT_EQ(10, receives[0].sizeIn);
  EXPECT_EQ(1234, receives[0].timeout);
}

TEST_F(ZQPrinterTest, AnEmptyBufferProbesThenFetchesWithoutWaiting) {
  scripted::SetChannels({{ChannelCommandRaw, 1, 0}});
  const std::string reply("\r\nCM:01\"NAME\"", 13);
  scripted::QueueReply(reply);
  ZQPrinter printer("PRN", 1);
  BinaryData buffer;
  EXPECT_EQ(13, printer.Receive(buffer, kTimeout, ChannelCommandRaw));
  EXPECT_EQ(reply, Text(buffer));
  const std::vector<ScriptedCall> receives = scripted::CallsOf("ZQReceive");
  ASSERT_EQ(2u, receives.size());
  EXPECT_FALSE(receives[0].bufferGiven);
  EXPECT_EQ(0, receives[0].sizeIn);
  // The probe carries the caller's whole time-out, since this is where the wait for the printer
  // happens.
  EXPECT_EQ(kTimeout, receives[0].timeout);
  EXPECT_EQ(ResultBufferTooSmall, receives[0].result);
  EXPECT_EQ(13, receives[1].sizeIn);
  // By now the reply is waiting in the library, so the fetch passes 0 and the caller's time-out is
  // not spent twice.
  EXPECT_EQ(0, receives[1].timeout);
  EXPECT_EQ(13, receives[1].result);
}

TEST_F(ZQPrinterTest, AnEmptyReplyIsASuccessOfLengthZero) {
  scripted::SetChannels({{ChannelCommand, 1, 0}});
  ScriptedQueueEmptyReply();
  ZQPrinter printer("PRN", 1);
  BinaryData buffer;
  EXPECT_EQ(0, printer.Receive(buffer, kTimeout, ChannelCommand));
  EXPECT_EQ(0, buffer.GetLength());
  // The probe returns 0 instead of ResultBufferTooSmall, so there is nothing to fetch and no
  // second call is made.
  EXPECT_EQ(1, ScriptedCountCalls("ZQReceive"));
}

// Every failed receive empties the buffer and returns the code.
TEST_F(ZQPrinterTest, FailedReceivesEmptyTheBuffer) {
  // receiveCalls tells a reply refused on its reported size, after one call, from a failure in the
  // fetch itself, after two.
  struct Case {
    const char* name;
    void (*script)();
    int expected;
    int receiveCalls;
  };
  const Case cases[] = {
      {"nothing in time", [] { ScriptedQueueTimeouts(1); }, ResultNoReply, 1},
      {"library error", [] { ScriptedQueueError(-5); }, -5, 1},
      {"reply grew between probe and fetch",
       [] {
         // The first call reports 3 bytes, so the second is sized for 3 and meets a reply of 10.
         // ResultBufferTooSmall then goes to the caller instead of a third attempt.
         ScriptedQueueSizeAnswer(ResultBufferTooSmall, 3);
         ScriptedQueueReply("0123456789", 10);
       },
       ResultBufferTooSmall, 2},
      {"absurd reply size", [] { ScriptedQueueSizeAnswer(ResultBufferTooSmall, 0x40000000); },
       ZQPrinter::ResultBadReplySize, 1},
      {"just above the limit", [] { ScriptedQueueSizeAnswer(ResultBufferTooSmall, ZQPrinter::MaxReplySize + 1); },
       ZQPrinter::ResultBadReplySize, 1},
      {"negative reply size", [] { ScriptedQueueSizeAnswer(ResultBufferTooSmall, -1); }, ZQPrinter::ResultBadReplySize,
       1},
      {"more bytes than the buffer holds", [] { ScriptedQueueSizeAnswer(7, 7); }, ZQPrinter::ResultBadReplySize, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedReset();
    // With a limit of 0 the case without a reply does not sit out kTimeout.
    ScriptedSetWaitLimit(0);
    scripted::SetChannels({{ChannelCommand, 1, 0}});
    c.script();
    ZQPrinter printer("PRN", 1);
    // Starting with five bytes shows that old content is really removed. It also makes the last
    // case work: a success of 7 bytes cannot be true of a buffer of 5.
    BinaryData buffer(BinaryData::BYTE('x'), 5);
    EXPECT_EQ(c.expected, printer.Receive(buffer, kTimeout, ChannelCommand));
    EXPECT_EQ(0, buffer.GetLength());
    EXPECT_EQ(c.receiveCalls, ScriptedCountCalls("ZQReceive"));
  }
}

TEST_F(ZQPrinterTest, AReplyOfTheLargestSizeTakenIsFetched) {
  scripted::SetChannels({{ChannelCommand, 1, 0}});
  // MaxReplySize itself is still accepted; one byte more is refused in the table above.
  const std::string reply(ZQPrinter::MaxReplySize, 'R');
  scripted::QueueReply(reply);
  ZQPrinter printer("PRN", 1);
  BinaryData buffer;
  EXPECT_EQ(ZQPrinter::MaxReplySize, printer.Receive(buffer, kTimeout, ChannelCommand));
  EXPECT_EQ(reply, Text(buffer));
}

// How the list is sized when the library reports odd sizes or counts.
TEST_F(ZQPrinterTest, ListSizesAreTakenInWholeRecordsWithinTheArray) {
  // Records are 8 bytes, so a reported size is rounded down to whole records: 20 gives 2 records
  // and a fetch of 16, and 7 gives none and no fetch. 0x7FFFFFF8 is a multiple of 8 and has to be
  // refused for its magnitude.
  struct Case {
    const char* name;
    int records;  // how many of the three records the library holds
    int reportedSize;
    int claimedCount;  // < 0: the number written
    std::vector<int> fetchSizes;
    WORD commandStatus;  // the second record's status (3), when it made it into the list
  };
  const Case cases[] = {
      {"two records and four bytes more", 2, 20, -1, {16}, 3},
      {"less than one record", 3, 7, -1, {}, 0},
      {"zero", 3, 0, -1, {}, 0},
      {"negative", 3, -8, -1, {}, 0},
      {"absurdly large", 3, 0x7FFFFFF8, -1, {}, 0},
      {"more records claimed than the array holds", 3, 8, 3, {8}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedReset();
    // The library is given the first c.records of these, so with 2 it does not hold ChannelData.
    const ScriptedRecord records[] = {{ChannelCommandRaw, 1, 0}, {ChannelCommand, 3, 0}, {ChannelData, 1, 0}};
    ScriptedSetChannels(records, c.records);
    ScriptedListReportsSize(c.reportedSize);
    if (c.claimedCount >= 0) ScriptedListClaimsCount(c.claimedCount);
    ZQPrinter printer("PRN", 1);
    EXPECT_EQ(c.commandStatus, printer.QueryChannel(ChannelCommand));
    // Zero in every case: the library lacks the record, there is no list, or the list was cut to
    // one record although three were claimed.
    EXPECT_EQ(0, printer.QueryChannel(ChannelData));
    std::vector<int> fetchSizes;
    for (const ScriptedCall& call : scripted::CallsOf("ZQGetAvailableChannel")) {
      // The size questions pass no buffer and are skipped, leaving the fetches. A kept list shows
      // one entry even though two lookups were made.
      if (call.bufferGiven) fetchSizes.push_back(call.sizeIn);
    }
    EXPECT_EQ(c.fetchSizes, fetchSizes);
  }
}

TEST_F(ZQPrinterTest, TheClampedListServesSendsAndClosesOnlyItsOwnHandles) {
  scripted::SetChannels({{ChannelCommandRaw, 1, 0}, {ChannelCommand, 1, 0}});
  ScriptedListReportsSize(8);
  // Room for one record was reported, so the claimed million is cut to one. Trusting the count
  // would make lookups, and the closing loop, run past the end of the array.
  ScriptedListClaimsCount(1000000);
  {
    ZQPrinter printer("PRN", 1);
    EXPECT_EQ(0, printer.Send(Bytes("x"), ChannelCommandRaw));
    // The second channel exists in the library but lies beyond the clamped list.
    EXPECT_EQ(ResultNoChannel, printer.Send(Bytes("y"), ChannelCommand));
  }
  EXPECT_EQ(1, ScriptedCountCalls("ZQOpenChannel"));
  EXPECT_EQ(1, ScriptedCountCalls("ZQCloseChannel"));
}

TEST_F(ZQPrinterTest, AReceiveWaitsForAReplyThatArrivesInTime) {
  // Lifts the limit of 200 set by the fixture, which could end the receive before the other thread
  // has queued its reply.
  ScriptedSetWaitLimit(-1);
  scripted::SetChannels({{ChannelCommand, 1, 0}});
  ZQPrinter printer("PRN", 1);
  // This assertion stands before the thread is created: returning from the test with a thread not
  // yet joined would end the whole program.
  ASSERT_EQ(0, printer.Send(Bytes("req"), ChannelCommand));  // opens the channel on this thread
  std::thread printerSide([] {
    // The reply is queued once the receive is known to be waiting, so the test cannot pass by
    // finding it there beforehand.
    if (ScriptedWaitForWaitingReceive(10000)) ScriptedQueueReply("late", 4);
  });
  BinaryData buffer;
  const int result = printer.Receive(buffer, 20000, ChannelCommand);
  printerSide.join();
  EXPECT_EQ(4, result);
  EXPECT_EQ("late", Text(buffer));
}

TEST_F(ZQPrinterTest, AWaitingReceiveCanBeEndedEarly) {
  ScriptedSetWaitLimit(-1);
  scripted::SetChannels({{ChannelCommand, 1, 0}});
  ZQPrinter printer("PRN", 1);
  std::thread tester([] {
    if (ScriptedWaitForWaitingReceive(10000)) ScriptedEndWaits();
  });
  BinaryData buffer;
  // An ended wait and an expired one both return ResultNoReply, so the elapsed time is what tells
  // them apart.
  const ULONGLONG start = GetTickCount64();
  const int result = printer.Receive(buffer, 60000, ChannelCommand);
  tester.join();
  EXPECT_EQ(ResultNoReply, result);
  EXPECT_LT(GetTickCount64() - start, 60000u);  // it ended before its time-out
}

// One ZQInitialize per thread, whatever the number of printers, and a ZQRelease at the end of
// its scope, while the thread still runs.
TEST_F(ZQPrinterTest, EachThreadInitialisesOnceAndReleasesAtTheEndOfItsScope) {
  scripted::SetChannels({{ChannelCommand, 1, 0}});
  DWORD workerId = 0;
  // Starts at -1 so that the 0 expected below must have been written by the worker.
  int depthAfterScope = -1;
  std::thread worker([&workerId, &depthAfterScope] {
    workerId = GetCurrentThreadId();
    {
      ChannelLibraryScope channelLibrary;
      for (int i = 0; i < 3; ++i) {
        ChannelLibraryScope inner;  // nested: changes nothing
        ZQPrinter printer("PRN", 1);
        printer.Send(Bytes("x"), ChannelCommand);
      }
    }
    // Read after the outer scope has closed but while the thread still runs, so the release cannot
    // be the work of thread exit.
    depthAfterScope = ScriptedInitDepth(workerId);
  });
  worker.join();
  std::vector<std::string> workerCalls;
  for (const ScriptedCall& call : scripted::Calls()) {
    // The record mixes the calls of all threads, so the worker's are picked out by thread id.
    if (call.threadId != workerId) continue;
    workerCalls.push_back(call.function);
    // ZQInitialize is exempt because the thread is not yet initialised when it makes that call.
    EXPECT_TRUE(call.threadInitialised || std::string(call.function) == "ZQInitialize") << call.function;
  }
  ASSERT_FALSE(workerCalls.empty());
  EXPECT_EQ("ZQInitialize", workerCalls.front());
  EXPECT_EQ("ZQRelease", workerCalls.back());
  EXPECT_EQ(1, std::count(workerCalls.begin(), workerCalls.end(), "ZQInitialize"));
  EXPECT_EQ(1, std::count(workerCalls.begin(), workerCalls.end(), "ZQRelease"));
  EXPECT_EQ(0, depthAfterScope);

  // The main thread's scope: one initialisation for two printers.
  ZQPrinter a("PRN", 1), b("PRN", 1);
  EXPECT_EQ(1, ScriptedInitDepth(GetCurrentThreadId()));
}

// A thread without a scope could never release the library: its printers call nothing.
TEST_F(ZQPrinterTest, AThreadWithoutAScopeCallsNothingAndFindsNoChannels) {
  scripted::SetChannels({{ChannelCommand, 1, 0}});
  // Both variables start at the value a working printer would give, so the results below can come
  // from nowhere but the worker.
  WORD status = 1;
  int sent = 0;
  std::thread worker([&] {
    ZQPrinter printer("PRN", 1);
    status = printer.QueryChannel(ChannelCommand);
    sent = printer.Send(Bytes("x"), ChannelCommand);
  });
  worker.join();
  EXPECT_EQ(0, status);
  EXPECT_EQ(ResultNoChannel, sent);
  EXPECT_EQ(0, ScriptedCallCount());
}

TEST_F(ZQPrinterTest, ThreadsUsingTheLibraryAtOnceEachHaveTheirOwnInitialisation) {
  scripted::SetChannels({{ChannelCommand, 1, 0}});
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([] {
      ChannelLibraryScope channelLibrary;
      ZQPrinter printer("PRN", 1);
      printer.Send(Bytes("x"), ChannelCommand);
    });
  }
  // All threads must have left their scopes before the calls are counted, or releases could be
  // missing.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(4, ScriptedCountCalls("ZQInitialize"));
  EXPECT_EQ(4, ScriptedCountCalls("ZQRelease"));
  EXPECT_EQ(4, ScriptedCountCalls("ZQSend"));
  for (const ScriptedCall& call : scripted::Calls()) {
    EXPECT_TRUE(call.threadInitialised || std::string(call.function) == "ZQInitialize") << call.function;
  }
}

// The lines of the process-end program's log, for one thread: "ZQInitialize", "return", ...
struct ChildLog {
  std::vector<std::string> lines;  // "<what> thread=<id>" or "detach"

  // Takes the first line that begins with what and a space, and reads the digits after "thread=";
  // any text behind the number is ignored. A matching line must contain "thread=". The result is 0
  // when no line matches.
  DWORD ThreadOf(const std::string& what) const {
    for (const std::string& line : lines) {
      if (line.compare(0, what.size() + 1, what + " ") == 0) return std::stoul(line.substr(line.find("thread=") + 7));
    }
    return 0;
  }
  // Positions of the lines that start with what and name that thread.
  std::vector<size_t> Find(const std::string& what, DWORD thread) const {
    std::vector<size_t> at;
    // The character after the needle is checked as well, because thread=12 is also the beginning
    // of thread=123.
    const std::string needle = what + " thread=" + std::to_string(thread);
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].compare(0, needle.size(), needle) == 0 &&
          (lines[i].size() == needle.size() || lines[i][needle.size()] == ' ')) {
        at.push_back(i);
      }
    }
    return at;
  }
  // Compares whole lines and returns lines.size() when there is none, so the caller has to test
  // for that before using it as an index.
  size_t Position(const std::string& line) const {
    return static_cast<size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
  }
};

std::string ProgramFolder() {
  char path[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, path, sizeof path);
  std::string text(path);
  // The closing backslash is kept, so a file name can be appended directly.
  return text.substr(0, text.find_last_of('\\') + 1);
}

// Runs channels_process_end.exe to its end and reads its log.
ChildLog RunProcessEndProgram() {
  char folder[MAX_PATH] = "";
  char file[MAX_PATH] = "";
  GetTempPathA(sizeof folder, folder);
  // With 0 as the number, Windows picks an unused name and creates the file empty, so the log file
  // exists even if the program never writes to it.
  GetTempFileNameA(folder, "zqe", 0, file);
  std::string command = "\"" + ProgramFolder() + "channels_process_end.exe\" \"" + file + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  ChildLog log;
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
    // A fatal assertion cannot be used in a function that returns a value. The empty log handed
    // back makes the caller stop at its check of the main thread's id.
    ADD_FAILURE() << "cannot start " << command << ": " << GetLastError();
    return log;
  }
  platform::Handle process(info.hProcess), thread(info.hThread);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.get(), 60000));
  // If the wait runs out, the process reports STILL_ACTIVE, which is not 0, so the check of the
  // exit code fails too.
  DWORD exitCode = 1;
  GetExitCodeProcess(process.get(), &exitCode);
  EXPECT_EQ(0u, exitCode);
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    log.lines.push_back(line);
  }
  // The file is closed first because Windows does not delete it while this stream holds it open.
  in.close();
  DeleteFileA(file);
  return log;
}

// Each thread releases the library from its own code before it ends, the main thread before
// main returns: never at thread detach or process end under the loader lock, where a release
// that starts a thread of its own and waits for it would hang.
TEST(ChannelLibraryScopeTest, EachThreadReleasesTheLibraryBeforeItEnds) {
  const ChildLog log = RunProcessEndProgram();
  std::ostringstream all;
  for (const std::string& line : log.lines) all << line << "\n";
  SCOPED_TRACE(all.str());
  const DWORD mainThread = log.ThreadOf("main");
  const DWORD worker = log.ThreadOf("worker");
  ASSERT_NE(0u, mainThread);
  ASSERT_NE(0u, worker);
  // The line that marks main returning is the reference point for both threads: each release has
  // to stand at a smaller index.
  const size_t returned = log.Position("return thread=" + std::to_string(mainThread));
  ASSERT_LT(returned, log.lines.size());

  for (DWORD thread : {mainThread, worker}) {
    SCOPED_TRACE(thread == mainThread ? "main thread" : "worker");
    EXPECT_EQ(1u, log.Find("ZQInitialize", thread).size());
    const std::vector<size_t> release = log.Find("ZQRelease", thread);
    ASSERT_EQ(1u, release.size());
    EXPECT_LT(release[0], returned);
    EXPECT_NE(std::string::npos, log.lines[release[0]].find("result=0")) << log.lines[release[0]];
  }
}

}  // namespace
