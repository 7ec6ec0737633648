// Control of the scripted ZQAPI.dll: a stand-in channel library whose answers a test sets.
//
// The scripted library exports the seven functions of the maker's ZQAPI.dll and, besides them,
// the Scripted* functions below. A test program links its import library, so the module is
// loaded when the program starts, and the program code's own LoadLibraryExA("ZQAPI.dll") finds
// that same module. Build such a program with trellum_scripted_test() from
// ScriptedChannel.cmake: it lands in the folder of the scripted DLL.
//
// What the seven functions do:
// - ZQInitialize / ZQRelease count per thread. With ScriptedReleaseStartsThread, ZQRelease
//   first starts a thread and waits for it to end, as real channel libraries do. Every other call made on a thread with
//   no ZQInitialize in effect fails with ZQ_NOT_INITIALIZED (-1) and is logged as such.
// - ZQGetAvailableChannel reports the records of ScriptedSetChannels: with no buffer (or too
//   small a size) -4 and the size needed; with room, the records and their number. The
//   ScriptedList* faults change that.
// - ZQOpenChannel opens any type code present in the channel records (ZQ_REFUSED otherwise)
//   and gives a new handle each time, counting up from ScriptedSetFirstHandle (default 16).
//   ZQCloseChannel, ZQSend and ZQReceive answer ZQ_INVALID_HANDLE (-8) for a handle that is not
//   open.
// - ZQSend logs the bytes and succeeds (0) unless ScriptedFailSend says otherwise.
// - ZQReceive takes the entry at the head of the reply queue (ScriptedQueue*). A reply larger
//   than the buffer gives -4 with the size needed and stays queued. With an empty queue, or a
//   reply not yet due, it really waits up to its time-out (bounded by ScriptedSetWaitLimit; cut
//   short by ScriptedEndWaits) for one, then answers -9.
//
// Every control function may be called from any thread, also while a receive waits. Codes are
// those of zqapi/ZQAPI.h.
#pragma once
#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#ifdef SCRIPTED_CHANNEL_BUILD
#define SCRIPTED_API extern "C" __declspec(dllexport)
#else
#define SCRIPTED_API extern "C" __declspec(dllimport)
#endif

// One channel record, as the library reports it.
struct ScriptedRecord {
  std::uint32_t typeCode;
  std::uint16_t status;  // bit 0: available
  std::uint16_t unused;
};

// One logged call of the seven functions. Fields a function does not have are 0.
struct ScriptedCall {
  char function[24];  // "ZQInitialize", "ZQSend", ...
  DWORD threadId;
  int threadInitialised;   // the thread had ZQInitialize in effect (1) or not (0)
  int nameKind;            // ZQGetAvailableChannel, ZQOpenChannel
  char printer[64];        // ditto, cut to 63 bytes
  std::uint32_t typeCode;  // ZQOpenChannel
  int handle;              // ZQCloseChannel, ZQSend, ZQReceive
  int bufferGiven;         // the record buffer or receive buffer was not null
  int sizeIn;              // *size on entry (ZQGetAvailableChannel, ZQReceive); length (ZQSend)
  int sizeOut;             // *size on return
  int timeout;             // ZQReceive, as passed
  int result;
  int dataLength;  // bytes sent (ZQSend) or delivered (ZQReceive); see ScriptedGetCallData
};

// --- Whole state
// Forgets channels, faults, queued replies, open handles and the log; ends waiting receives;
// handles count from 16 again; no wait limit. What each thread's ZQInitialize /
// ZQRelease balance is stays as it is (it belongs to the threads, not to a test).
SCRIPTED_API void ScriptedReset(void);

// --- Channel list
SCRIPTED_API void ScriptedSetChannels(const ScriptedRecord* records, int count);
// The next `times` calls (every call when times < 0) answer `result` at once, writing nothing:
// 0 = a printer with no channels, negative = a failing list.
SCRIPTED_API void ScriptedListAnswersAtOnce(int result, int times);
// The size reported to the sizing call, instead of 8 bytes per record (e.g. not a whole number
// of records, or negative). The fetch then writes whole records that fit the size it is given.
SCRIPTED_API void ScriptedListReportsSize(int size);
// The fetch (the call with a buffer) answers `result` and writes nothing.
SCRIPTED_API void ScriptedListFetchFails(int result);
// The fetch writes the records that fit its buffer and answers `count` however many it wrote
// (a library that reports more records than the buffer holds).
SCRIPTED_API void ScriptedListClaimsCount(int count);

// --- Channels
// The next n opens fail with result (negative).
SCRIPTED_API void ScriptedFailOpens(int n, int result);
// The handle the next successful open gives; later ones count up from it.
SCRIPTED_API void ScriptedSetFirstHandle(int handle);
// The k-th ZQSend since the reset (1 = the first) answers result instead of 0; callable for
// several k. The bytes are logged either way.
SCRIPTED_API void ScriptedFailSend(int k, int result);
// Number of channels open now.
SCRIPTED_API int ScriptedOpenHandles(void);

// --- Reply queue, taken in order by ZQReceive
SCRIPTED_API void ScriptedQueueReply(const void* bytes, int length);
// A reply that becomes due delayMs after it reaches the head of the queue (a slow printer).
SCRIPTED_API void ScriptedQueueReplyAfter(int delayMs, const void* bytes, int length);
// A reply of 0 bytes.
SCRIPTED_API void ScriptedQueueEmptyReply(void);
// The next `times` receives wait their whole time-out and answer -9 (ZQ_NO_REPLY).
SCRIPTED_API void ScriptedQueueTimeouts(int times);
// One receive answers result (negative).
SCRIPTED_API void ScriptedQueueError(int result);
// One receive answers result and writes size into *size, whatever the buffer: e.g. -4 with an
// absurd or negative size, or a count larger than the buffer.
SCRIPTED_API void ScriptedQueueSizeAnswer(int result, int size);
// Number of entries still queued.
SCRIPTED_API int ScriptedQueuedReplies(void);

// --- Waiting receives
// No receive waits longer than ms of real time (the time-out passed is still logged as given);
// ms < 0: no limit.
SCRIPTED_API void ScriptedSetWaitLimit(int ms);
// Every receive waiting now answers -9 at once (a timed-out entry it waited on is used up).
SCRIPTED_API void ScriptedEndWaits(void);
// Number of receives waiting now.
SCRIPTED_API int ScriptedWaitingReceives(void);
// Waits up to timeoutMs until at least one receive waits; TRUE when one does.
SCRIPTED_API BOOL ScriptedWaitForWaitingReceive(int timeoutMs);

// --- Call log
SCRIPTED_API int ScriptedCallCount(void);
// Copies the index-th logged call (0 = the first since the reset); FALSE past the end.
SCRIPTED_API BOOL ScriptedGetCall(int index, ScriptedCall* call);
// Copies up to size bytes sent or delivered by the index-th call; returns their full number.
SCRIPTED_API int ScriptedGetCallData(int index, void* buffer, int size);
// Number of logged calls of that function ("ZQSend").
SCRIPTED_API int ScriptedCountCalls(const char* function);
// Waits up to timeoutMs until at least count calls of that function are logged.
SCRIPTED_API BOOL ScriptedWaitForCalls(const char* function, int count, int timeoutMs);
// ZQInitialize calls minus ZQRelease calls of that thread, over the life of the process.
SCRIPTED_API int ScriptedInitDepth(DWORD threadId);
// From now on every call is also appended at once to this file as one line
// ("ZQRelease thread=<id> result=0"), and "detach" is written when the library leaves the
// process: for checks of what happens as a process ends. The environment variable
// SCRIPTED_ZQAPI_LOG names such a file from the moment the library is loaded. Null: no file.
SCRIPTED_API void ScriptedSetLogFile(const char* path);

// --- Release
// ZQRelease's result when the thread it started did not end within its bound (or could not be
// started): the library was released where no new thread can run, under the loader lock.
constexpr int kScriptedReleaseStuck = -30;
// From now on ZQRelease starts a thread and waits up to waitMs for it to end before it releases
// (0: it starts none). The environment variable SCRIPTED_ZQAPI_RELEASE_THREAD sets the same
// from the moment the library is loaded. ScriptedReset leaves it as it is.
SCRIPTED_API void ScriptedReleaseStartsThread(int waitMs);

// C++ conveniences over the functions above.
namespace scripted {

inline void SetChannels(std::initializer_list<ScriptedRecord> records) {
  ScriptedSetChannels(records.begin(), static_cast<int>(records.size()));
}

inline void QueueReply(const std::string& bytes) { ScriptedQueueReply(bytes.data(), static_cast<int>(bytes.size())); }

inline std::vector<ScriptedCall> Calls() {
  std::vector<ScriptedCall> calls;
  ScriptedCall call;
  for (int i = 0; ScriptedGetCall(i, &call); ++i) calls.push_back(call);
  return calls;
}

// The logged calls of one function, in order.
inline std::vector<ScriptedCall> CallsOf(const std::string& function) {
  std::vector<ScriptedCall> calls;
  for (const ScriptedCall& call : Calls()) {
    if (function == call.function) calls.push_back(call);
  }
  return calls;
}

// The names of the logged calls, in order.
inline std::vector<std::string> CallNames() {
  std::vector<std::string> names;
  for (const ScriptedCall& call : Calls()) names.push_back(call.function);
  return names;
}

inline std::string CallData(int index) {
  std::string bytes(static_cast<size_t>(ScriptedGetCallData(index, nullptr, 0)), '\0');
  if (!bytes.empty()) ScriptedGetCallData(index, &bytes[0], static_cast<int>(bytes.size()));
  return bytes;
}

// The bytes of every ZQSend, in order.
inline std::vector<std::string> SentData() {
  std::vector<std::string> sent;
  const std::vector<ScriptedCall> calls = Calls();
  for (size_t i = 0; i < calls.size(); ++i) {
    if (std::string("ZQSend") == calls[i].function) sent.push_back(CallData(static_cast<int>(i)));
  }
  return sent;
}

}  // namespace scripted
