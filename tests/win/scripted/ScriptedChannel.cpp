// The scripted ZQAPI.dll: the seven channel functions, answering as the test's script says.
#define SCRIPTED_CHANNEL_BUILD
#include "ScriptedChannel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <set>

#include "zqapi/ZQAPI.h"

// C linkage keeps C++ name mangling off the exported functions.
#define ZQ_EXPORT extern "C" __declspec(dllexport)

namespace {

// One element of the reply queue. The kind decides which of the other fields count. An Entry left
// at its defaults is an empty reply due at once, and ScriptedQueueEmptyReply relies on that.
struct Entry {
  enum Kind { Reply, Timeouts, Error, SizeAnswer } kind = Reply;
  std::string bytes;    // Reply
  int delayMs = 0;      // Reply: due this long after it reaches the head
  ULONGLONG dueAt = 0;  // Reply: 0 until it reaches the head
  int count = 0;        // Timeouts: how many are left
  int result = 0;       // Error, SizeAnswer
  int size = 0;         // SizeAnswer
};

// The fixed-size record and, apart from it, the bytes that went with the call: what ZQSend was
// given or what ZQReceive delivered. Other calls leave data empty.
struct LoggedCall {
  ScriptedCall call;
  std::string data;
};

// Everything the script and the log hold. Never destroyed: the main thread's ZQRelease may come
// after this module's static objects are gone.
struct State {
  SRWLOCK lock = SRWLOCK_INIT;
  CONDITION_VARIABLE changed = CONDITION_VARIABLE_INIT;

  std::vector<ScriptedRecord> records;
  int listAtOnceResult = 0;
  int listAtOnceTimes = 0;  // < 0: always
  bool listSizeSet = false;
  int listSize = 0;
  bool listFetchFails = false;
  int listFetchResult = 0;
  bool listCountClaimed = false;
  int listClaimedCount = 0;

  int failOpens = 0;
  int failOpenResult = 0;
  int firstHandle = 16;
  // The handle the next successful open returns. It only counts up until a reset or
  // ScriptedSetFirstHandle, so a closed handle is not handed out again in between.
  int nextHandle = 16;
  std::set<int> openHandles;
  int sends = 0;
  // Keyed by the number of the send, counted from 1 in sends.
  std::map<int, int> sendFailures;

  std::deque<Entry> replies;
  // Negative leaves each receive its own timeout; zero or more caps it.
  int waitLimitMs = -1;
  // A receive remembers this number when it starts and gives up waiting once it differs. Raising
  // it therefore ends the waits under way and leaves later receives alone.
  unsigned endGeneration = 0;
  int waiting = 0;

  std::vector<LoggedCall> log;
  // How many ZQInitialize calls each thread has not yet released. The other functions refuse a
  // thread whose depth is 0.
  std::map<DWORD, int> initDepth;
  std::string logFile;
  int releaseThreadWaitMs = 0;  // 0: ZQRelease starts no thread
};

State& TheState() {
  static State* state = new State;
  return *state;
}

// Holds the state's lock for a scope. An SRW lock cannot be taken twice by one thread, so code
// that holds a Lock must not call a function that takes one, such as Queue or the exported
// functions.
class Lock {
 public:
  Lock() { AcquireSRWLockExclusive(&TheState().lock); }
  ~Lock() { ReleaseSRWLockExclusive(&TheState().lock); }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
};

// Wakes every waiter, because receives and the script's own waits share one condition variable and
// each must check for itself whether the change concerns it.
void Changed() { WakeAllConditionVariable(&TheState().changed); }

// Waits for a change until the tick count reaches deadline; false once it has.
bool WaitUntil(ULONGLONG deadline) {
  const ULONGLONG now = GetTickCount64();
  if (now >= deadline) return false;
  const ULONGLONG left = deadline - now;
  // The lock is given up during the sleep, so the state may differ afterwards and callers must
  // test their condition again. True means only that the sleep ended, perhaps for no reason or at
  // the deadline itself; the next call then returns false. The cap keeps the cast to DWORD in
  // range, and longer waits simply go round again.
  SleepConditionVariableSRW(&TheState().changed, &TheState().lock, static_cast<DWORD>(std::min<ULONGLONG>(left, 60000)),
                            0);
  return true;
}

void AppendToFile(const std::string& path, const std::string& line) {
  if (path.empty()) return;
  // Opened for appending and closed again for each line, with sharing, so the file can be read
  // while the module is loaded. A file that cannot be opened is skipped silently.
  HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
}

// A new log record for the calling thread, under the lock.
ScriptedCall NewCall(const char* function) {
  State& s = TheState();
  ScriptedCall call;
  std::memset(&call, 0, sizeof call);
  std::snprintf(call.function, sizeof call.function, "%s", function);
  call.threadId = GetCurrentThreadId();
  auto it = s.initDepth.find(call.threadId);
  // Records the depth as it was before the call takes effect: a thread's first ZQInitialize is
  // logged as not initialised, and its matching ZQRelease as initialised.
  call.threadInitialised = it != s.initDepth.end() && it->second > 0;
  return call;
}

// Logs a finished call, under the lock, and returns its result.
int Log(ScriptedCall call, const std::string& data = std::string()) {
  State& s = TheState();
  call.dataLength = static_cast<int>(data.size());
  // Calls are logged as they finish, so a receive that waits appears after calls other threads
  // made meanwhile.
  s.log.push_back(LoggedCall{call, data});
  char line[160];
  std::snprintf(line, sizeof line, "%s thread=%lu handle=%d result=%d\r\n", call.function,
                static_cast<unsigned long>(call.threadId), call.handle, call.result);
  AppendToFile(s.logFile, line);
  // Wakes ScriptedWaitForCalls, which counts log records.
  Changed();
  return call.result;
}

void SetPrinter(ScriptedCall& call, int nameKind, const char* printer) {
  call.nameKind = nameKind;
  // A null printer is logged as an empty string, and a name too long for the field is cut but
  // still terminated.
  std::snprintf(call.printer, sizeof call.printer, "%s", printer ? printer : "");
}

int ListFetch(ScriptedCall& call, void* records, int room) {
  State& s = TheState();
  // Room is in bytes and a record takes 8. With 3 records and room for 20 bytes, 2 fit; unless a
  // count is claimed, the answer is then ZQ_BUFFER_TOO_SMALL with a size of 24 and nothing copied.
  const int fits = std::min<int>(static_cast<int>(s.records.size()), room / 8);
  // Copies what fits but returns the scripted count, which may be larger or smaller than the
  // number of records written.
  if (s.listCountClaimed) {
    std::memcpy(records, s.records.data(), static_cast<size_t>(fits) * 8);
    return s.listClaimedCount;
  }
  if (fits < static_cast<int>(s.records.size())) {
    call.sizeOut = static_cast<int>(s.records.size()) * 8;
    return ZQ_BUFFER_TOO_SMALL;
  }
  std::memcpy(records, s.records.data(), s.records.size() * 8);
  return static_cast<int>(s.records.size());
}

bool HasChannel(std::uint32_t typeCode) {
  for (const ScriptedRecord& r : TheState().records) {
    if (r.typeCode == typeCode) return true;
  }
  return false;
}

// Takes the head of the reply queue for one receive, waiting as the head entry asks.
int TakeReply(ScriptedCall& call, void* buffer, int* size, int timeout, std::string& delivered) {
  State& s = TheState();
  // A negative timeout counts as 0. With a limit of 50 a timeout of 5000 becomes 50; with a limit
  // of -1 it stays 5000. This is worked out once, so a later change of the limit does not move
  // this deadline.
  const int wait = s.waitLimitMs < 0 ? std::max(timeout, 0) : std::min(std::max(timeout, 0), s.waitLimitMs);
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(wait);
  const unsigned generation = s.endGeneration;
  // Counted and undone under the lock, so other threads can see this receive as waiting only while
  // it sleeps in WaitUntil.
  ++s.waiting;
  Changed();
  int result = ZQ_NO_REPLY;
  for (;;) {
    const bool ended = s.endGeneration != generation;
    if (s.replies.empty()) {
      if (ended || !WaitUntil(deadline)) break;
      continue;
    }
    // The reference holds only until the next WaitUntil, during which another receive or a reset
    // may remove the entry. Each round therefore fetches the head again.
    Entry& head = s.replies.front();
    // The receive sits out its whole wait, then takes one off the count. A count of 2 makes two
    // receives end without a reply, and the third sees the next entry. A wait ended early by the
    // script uses up one as well.
    if (head.kind == Entry::Timeouts) {
      if (!ended && WaitUntil(deadline)) continue;
      // The same entry may have been taken by another receive meanwhile.
      if (!s.replies.empty() && s.replies.front().kind == Entry::Timeouts && --s.replies.front().count <= 0) {
        s.replies.pop_front();
      }
      break;
    }
    if (head.kind == Entry::Error) {
      result = head.result;
      s.replies.pop_front();
      break;
    }
    // Reports the scripted result and size as they are and leaves the buffer untouched, so the two
    // need not agree.
    if (head.kind == Entry::SizeAnswer) {
      result = head.result;
      *size = head.size;
      s.replies.pop_front();
      break;
    }
    // The delay starts when a receive first finds the reply at the head, not when it was queued,
    // and it keeps running between receives. With a delay of 300, a receive with a timeout of 100
    // ends empty, and the next one gets the reply about 200 later.
    if (head.dueAt == 0) head.dueAt = GetTickCount64() + static_cast<ULONGLONG>(head.delayMs);
    if (GetTickCount64() < head.dueAt) {
      if (ended || GetTickCount64() >= deadline) break;
      WaitUntil(std::min(deadline, head.dueAt));
      continue;
    }
    const int length = static_cast<int>(head.bytes.size());
    // The reply stays at the head and the caller learns the size it needs. A 10-byte reply met
    // with a size of 4 answers ZQ_BUFFER_TOO_SMALL and sets 10; a second receive with 10 bytes
    // then gets it.
    if (*size < length) {
      *size = length;
      result = ZQ_BUFFER_TOO_SMALL;
      break;
    }
    // An empty reply is delivered with result 0, and the buffer may then be null.
    if (length > 0) std::memcpy(buffer, head.bytes.data(), head.bytes.size());
    *size = length;
    delivered = head.bytes;
    s.replies.pop_front();
    result = length;
    break;
  }
  --s.waiting;
  // Without a reply the caller's size is unchanged, so the log shows the same value in and out.
  call.sizeOut = *size;
  return result;
}

// Takes the lock itself, so callers must not hold it. The wake lets a receive that is already
// waiting pick up the new entry.
void Queue(Entry entry) {
  Lock lock;
  TheState().replies.push_back(std::move(entry));
  Changed();
}

}  // namespace

// --- The seven functions of the channel library

ZQ_EXPORT int __stdcall ZQInitialize(void) {
  Lock lock;
  ScriptedCall call = NewCall("ZQInitialize");
  ++TheState().initDepth[call.threadId];
  call.result = ZQ_OK;
  return Log(call);
}

namespace {

DWORD WINAPI ReleaseHelper(void*) { return 0; }

// As a real library may: starts a thread of its own and waits for it. Under the loader lock the
// thread cannot start running, so the wait ends only at the bound.
bool RunReleaseHelper(int waitMs) {
  HANDLE thread = CreateThread(nullptr, 0, &ReleaseHelper, nullptr, 0, nullptr);
  // A thread that could not be created counts as one that did not finish, so ZQRelease reports it
  // as stuck.
  if (!thread) return false;
  const bool ended = WaitForSingleObject(thread, static_cast<DWORD>(waitMs)) == WAIT_OBJECT_0;
  CloseHandle(thread);
  return ended;
}

int ReleaseWaitMs() {
  Lock lock;
  return TheState().releaseThreadWaitMs;
}

}  // namespace

ZQ_EXPORT int __stdcall ZQRelease(void) {
  // The helper is waited for before the lock is taken; otherwise every other call into the module
  // would stall for as long as the wait lasts.
  const int waitMs = ReleaseWaitMs();
  const bool helperRan = waitMs <= 0 || RunReleaseHelper(waitMs);
  Lock lock;
  ScriptedCall call = NewCall("ZQRelease");
  call.result = ZQ_NOT_INITIALIZED;
  // The depth goes down only when it is above 0, so surplus releases cannot make it negative. A
  // stuck helper changes the result, but the depth still drops.
  if (call.threadInitialised) {
    --TheState().initDepth[call.threadId];
    call.result = helperRan ? ZQ_OK : kScriptedReleaseStuck;
  }
  return Log(call);
}

ZQ_EXPORT int __stdcall ZQGetAvailableChannel(int nameKind, const char* printer, void* records, int* size) {
  Lock lock;
  State& s = TheState();
  ScriptedCall call = NewCall("ZQGetAvailableChannel");
  SetPrinter(call, nameKind, printer);
  call.bufferGiven = records != nullptr;
  call.sizeIn = size ? *size : 0;
  call.sizeOut = call.sizeIn;
  // A null buffer counts as no room, which turns the call into a question for the size, whatever
  // size was passed in.
  const int room = records ? call.sizeIn : 0;
  if (!call.threadInitialised) {
    call.result = ZQ_NOT_INITIALIZED;
  } else if (!size || room < 0) {
    call.result = ZQ_INVALID_ARGUMENT;
  } else if (s.listAtOnceTimes != 0) {
    // A positive count is used up call by call, by size questions and fetches alike; a negative
    // one stays as it is.
    if (s.listAtOnceTimes > 0) --s.listAtOnceTimes;
    call.result = s.listAtOnceResult;
  } else if (room == 0) {
    // For 3 records this reports 24 bytes, unless the script has set a size of its own.
    call.sizeOut = s.listSizeSet ? s.listSize : static_cast<int>(s.records.size()) * 8;
    call.result = ZQ_BUFFER_TOO_SMALL;
  } else if (s.listFetchFails) {
    call.result = s.listFetchResult;
  } else {
    call.result = ListFetch(call, records, room);
  }
  if (size) *size = call.sizeOut;
  return Log(call);
}

ZQ_EXPORT int __stdcall ZQOpenChannel(int nameKind, const char* printer, unsigned long typeCode) {
  Lock lock;
  State& s = TheState();
  ScriptedCall call = NewCall("ZQOpenChannel");
  SetPrinter(call, nameKind, printer);
  call.typeCode = static_cast<std::uint32_t>(typeCode);
  if (!call.threadInitialised) {
    call.result = ZQ_NOT_INITIALIZED;
  } else if (s.failOpens > 0) {
    --s.failOpens;
    call.result = s.failOpenResult;
  } else if (!HasChannel(call.typeCode)) {
    call.result = ZQ_REFUSED;
  } else {
    call.result = s.nextHandle++;
    s.openHandles.insert(call.result);
  }
  // A failed open has no handle, so its log record carries the error code in both fields.
  call.handle = call.result;
  return Log(call);
}

ZQ_EXPORT int __stdcall ZQCloseChannel(int handle) {
  Lock lock;
  ScriptedCall call = NewCall("ZQCloseChannel");
  call.handle = handle;
  if (!call.threadInitialised) {
    call.result = ZQ_NOT_INITIALIZED;
  } else {
    // Erase returns how many handles it removed, so closing one a second time gives
    // ZQ_INVALID_HANDLE.
    call.result = TheState().openHandles.erase(handle) ? ZQ_OK : ZQ_INVALID_HANDLE;
  }
  return Log(call);
}

ZQ_EXPORT int __stdcall ZQSend(int handle, const void* data, int length) {
  Lock lock;
  State& s = TheState();
  ScriptedCall call = NewCall("ZQSend");
  call.handle = handle;
  call.bufferGiven = data != nullptr;
  call.sizeIn = length;
  std::string bytes;
  if (!call.threadInitialised) {
    call.result = ZQ_NOT_INITIALIZED;
  } else if (length < 0 || (!data && length > 0)) {
    call.result = ZQ_INVALID_ARGUMENT;
  } else if (!s.openHandles.count(handle)) {
    call.result = ZQ_INVALID_HANDLE;
  } else {
    if (length > 0) bytes.assign(static_cast<const char*>(data), static_cast<size_t>(length));
    // Only sends that pass the checks above are counted, scripted failures included. With a
    // failure set for 2, the second such send fails and the third succeeds. The bytes are logged
    // either way.
    auto failure = s.sendFailures.find(++s.sends);
    call.result = failure == s.sendFailures.end() ? ZQ_OK : failure->second;
  }
  return Log(call, bytes);
}

ZQ_EXPORT int __stdcall ZQReceive(int handle, void* buffer, int* size, int timeout) {
  Lock lock;
  ScriptedCall call = NewCall("ZQReceive");
  call.handle = handle;
  call.bufferGiven = buffer != nullptr;
  call.sizeIn = size ? *size : 0;
  call.sizeOut = call.sizeIn;
  call.timeout = timeout;
  std::string delivered;
  if (!call.threadInitialised) {
    call.result = ZQ_NOT_INITIALIZED;
  } else if (!size || *size < 0 || (!buffer && *size > 0)) {
    call.result = ZQ_INVALID_ARGUMENT;
  } else if (!TheState().openHandles.count(handle)) {
    // The handle is checked only here, before the wait; closing it meanwhile does not end a
    // receive under way.
    call.result = ZQ_INVALID_HANDLE;
  } else {
    call.result = TakeReply(call, buffer, size, timeout, delivered);
  }
  return Log(call, delivered);
}

// --- Script control

SCRIPTED_API void ScriptedReset(void) {
  // The threads' initialise depths, the log file, the release wait and the count of waiting
  // receives outlast a reset. Receives under way still count themselves out afterwards.
  Lock lock;
  State& s = TheState();
  s.records.clear();
  s.listAtOnceResult = 0;
  s.listAtOnceTimes = 0;
  s.listSizeSet = false;
  s.listFetchFails = false;
  s.listCountClaimed = false;
  s.failOpens = 0;
  s.firstHandle = s.nextHandle = 16;
  s.openHandles.clear();
  s.sends = 0;
  s.sendFailures.clear();
  s.replies.clear();
  s.waitLimitMs = -1;
  // Raised, not set back to 0: a waiting receive must see a number different from the one it
  // remembered.
  ++s.endGeneration;
  s.log.clear();
  Changed();
}

SCRIPTED_API void ScriptedSetChannels(const ScriptedRecord* records, int count) {
  Lock lock;
  TheState().records.assign(records, records + std::max(count, 0));
}

SCRIPTED_API void ScriptedListAnswersAtOnce(int result, int times) {
  Lock lock;
  TheState().listAtOnceResult = result;
  TheState().listAtOnceTimes = times;
}

SCRIPTED_API void ScriptedListReportsSize(int size) {
  Lock lock;
  TheState().listSizeSet = true;
  // Changes only the answer to the size question. The fetch still goes by the real records, so a
  // test can make the two disagree.
  TheState().listSize = size;
}

SCRIPTED_API void ScriptedListFetchFails(int result) {
  Lock lock;
  TheState().listFetchFails = true;
  TheState().listFetchResult = result;
}

SCRIPTED_API void ScriptedListClaimsCount(int count) {
  Lock lock;
  TheState().listCountClaimed = true;
  TheState().listClaimedCount = count;
}

SCRIPTED_API void ScriptedFailOpens(int n, int result) {
  Lock lock;
  TheState().failOpens = n;
  TheState().failOpenResult = result;
}

SCRIPTED_API void ScriptedSetFirstHandle(int handle) {
  Lock lock;
  TheState().firstHandle = TheState().nextHandle = handle;
}

SCRIPTED_API void ScriptedFailSend(int k, int result) {
  Lock lock;
  TheState().sendFailures[k] = result;
}

SCRIPTED_API int ScriptedOpenHandles(void) {
  Lock lock;
  return static_cast<int>(TheState().openHandles.size());
}

SCRIPTED_API void ScriptedQueueReply(const void* bytes, int length) { ScriptedQueueReplyAfter(0, bytes, length); }

SCRIPTED_API void ScriptedQueueReplyAfter(int delayMs, const void* bytes, int length) {
  Entry entry;
  // The bytes are copied, so the caller's buffer may go at once. Null or a length of 0 or less
  // queues an empty reply.
  if (bytes && length > 0) entry.bytes.assign(static_cast<const char*>(bytes), static_cast<size_t>(length));
  entry.delayMs = std::max(delayMs, 0);
  Queue(entry);
}

SCRIPTED_API void ScriptedQueueEmptyReply(void) { Queue(Entry()); }

SCRIPTED_API void ScriptedQueueTimeouts(int times) {
  // An entry with a count of 0 would still cost one receive its reply, so none is queued.
  if (times <= 0) return;
  Entry entry;
  entry.kind = Entry::Timeouts;
  entry.count = times;
  Queue(entry);
}

SCRIPTED_API void ScriptedQueueError(int result) {
  Entry entry;
  entry.kind = Entry::Error;
  entry.result = result;
  Queue(entry);
}

SCRIPTED_API void ScriptedQueueSizeAnswer(int result, int size) {
  Entry entry;
  entry.kind = Entry::SizeAnswer;
  entry.result = result;
  entry.size = size;
  Queue(entry);
}

SCRIPTED_API int ScriptedQueuedReplies(void) {
  Lock lock;
  // Counts entries, so a run of timeouts is a single one until its last is used.
  return static_cast<int>(TheState().replies.size());
}

SCRIPTED_API void ScriptedSetWaitLimit(int ms) {
  Lock lock;
  TheState().waitLimitMs = ms;
  Changed();
}

SCRIPTED_API void ScriptedEndWaits(void) {
  Lock lock;
  ++TheState().endGeneration;
  Changed();
}

SCRIPTED_API int ScriptedWaitingReceives(void) {
  Lock lock;
  return TheState().waiting;
}

SCRIPTED_API BOOL ScriptedWaitForWaitingReceive(int timeoutMs) {
  Lock lock;
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(std::max(timeoutMs, 0));
  // Returns at once if a receive is already waiting, and a timeout of 0 or less only looks.
  while (TheState().waiting == 0) {
    if (!WaitUntil(deadline)) return FALSE;
  }
  return TRUE;
}

SCRIPTED_API int ScriptedCallCount(void) {
  Lock lock;
  return static_cast<int>(TheState().log.size());
}

SCRIPTED_API BOOL ScriptedGetCall(int index, ScriptedCall* call) {
  Lock lock;
  const std::vector<LoggedCall>& log = TheState().log;
  if (index < 0 || index >= static_cast<int>(log.size()) || !call) return FALSE;
  *call = log[static_cast<size_t>(index)].call;
  return TRUE;
}

SCRIPTED_API int ScriptedGetCallData(int index, void* buffer, int size) {
  Lock lock;
  const std::vector<LoggedCall>& log = TheState().log;
  if (index < 0 || index >= static_cast<int>(log.size())) return 0;
  const std::string& data = log[static_cast<size_t>(index)].data;
  // Copies no more than fits but returns the full length, so a caller can ask with a null buffer
  // first and then fetch the bytes.
  if (buffer && size > 0) std::memcpy(buffer, data.data(), std::min<size_t>(data.size(), static_cast<size_t>(size)));
  return static_cast<int>(data.size());
}

namespace {

// The caller must hold the lock. A null name matches nothing and gives 0.
int CountCalls(const char* function) {
  int count = 0;
  for (const LoggedCall& logged : TheState().log) {
    if (function && std::strcmp(logged.call.function, function) == 0) ++count;
  }
  return count;
}

}  // namespace

SCRIPTED_API int ScriptedCountCalls(const char* function) {
  Lock lock;
  return CountCalls(function);
}

SCRIPTED_API BOOL ScriptedWaitForCalls(const char* function, int count, int timeoutMs) {
  Lock lock;
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(std::max(timeoutMs, 0));
  // Counts all calls since the last reset, not just those made after the wait began, so a call
  // that came early is not missed.
  while (CountCalls(function) < count) {
    if (!WaitUntil(deadline)) return FALSE;
  }
  return TRUE;
}

SCRIPTED_API int ScriptedInitDepth(DWORD threadId) {
  Lock lock;
  auto it = TheState().initDepth.find(threadId);
  return it == TheState().initDepth.end() ? 0 : it->second;
}

SCRIPTED_API void ScriptedSetLogFile(const char* path) {
  Lock lock;
  TheState().logFile = path ? path : "";
}

SCRIPTED_API void ScriptedReleaseStartsThread(int waitMs) {
  Lock lock;
  TheState().releaseThreadWaitMs = waitMs;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    char path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA("SCRIPTED_ZQAPI_LOG", path, sizeof path);
    // The function returns 0 for an unset variable and the size needed when the buffer is too
    // small, so both are turned away. These variables let a process that never calls the script
    // functions be set up from outside.
    if (length > 0 && length < sizeof path) TheState().logFile = path;
    char wait[16];
    const DWORD waitLength = GetEnvironmentVariableA("SCRIPTED_ZQAPI_RELEASE_THREAD", wait, sizeof wait);
    if (waitLength > 0 && waitLength < sizeof wait) TheState().releaseThreadWaitMs = std::atoi(wait);
  } else if (reason == DLL_PROCESS_DETACH) {
    // Written without taking the lock: at process exit the other threads are already gone, and one
    // that ended while holding it would leave it locked for good.
    AppendToFile(TheState().logFile, "detach\r\n");
  }
  return TRUE;
}
