// StandInLibrary: argument checks, the handle table and the channel list's size negotiation.
#include "zqapi/StandInLibrary.h"

#include <windows.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "zqapi/PrinterMap.h"
#include "zqapi/ZQAPI.h"

namespace {

// The only name kind there is: the printer's name as the system knows it.
constexpr int kNameKindPrinterName = 1;
constexpr std::size_t kRecordSize = 8;

// Tests only: a library that takes its time, as a maker's library may when it waits for a thread
// of its own. The variable holds milliseconds (1 to 600000); unset, there is no delay.
void DelayIfAsked(const char* variable) {
  char value[16] = {};
  const DWORD n = ::GetEnvironmentVariableA(variable, value, sizeof value);
  if (n == 0 || n >= sizeof value) return;
  const unsigned long ms = std::strtoul(value, nullptr, 10);
  if (ms > 0 && ms <= 600000) ::Sleep(static_cast<DWORD>(ms));
}

// ZQAPI_CLOSE_DELAY_MS holds every ZQCloseChannel that long before it closes.
void SlowCloseIfAsked() { DelayIfAsked("ZQAPI_CLOSE_DELAY_MS"); }

// ZQAPI_RELEASE_DELAY_MS: the last release takes that long.
void DelayRelease() { DelayIfAsked("ZQAPI_RELEASE_DELAY_MS"); }

// ZQAPI_CRASH_PRINTER: asking for that printer's channels crashes the calling process (an access
// violation), as a faulty library may.
void CrashIfAsked(const char* printer) {
  char value[512] = {};
  const DWORD n = ::GetEnvironmentVariableA("ZQAPI_CRASH_PRINTER", value, sizeof value);
  if (n == 0 || n >= sizeof value || !printer || ::lstrcmpiA(value, printer) != 0) return;
  ::RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, nullptr);
}

}  // namespace

StandInLibrary& StandInLibrary::Instance() {
  // Never destroyed: its destructor would run while the process detaches the library, under the
  // loader lock, where socket calls must not be made. The process's end frees what is left.
  static StandInLibrary* library = new StandInLibrary();
  return *library;
}

int StandInLibrary::Initialize() {
  if (!Socket::StartUp()) return ZQ_CONNECTION_FAILED;
  platform::SlimLockHold hold(lock_);
  ++initCount_;
  return ZQ_OK;
}

int StandInLibrary::Release() {
  std::map<int, std::shared_ptr<Channel>> closing;
  bool last = false;
  {
    platform::SlimLockHold hold(lock_);
    if (initCount_ == 0) return ZQ_NOT_INITIALIZED;
    last = --initCount_ == 0;
    if (last) closing.swap(channels_);
  }
  if (last) DelayRelease();
  return ZQ_OK;  // the connections close as the last references go
}

bool StandInLibrary::IsInitialized() {
  platform::SlimLockHold hold(lock_);
  return initCount_ > 0;
}

int StandInLibrary::PortOf(const char* printer) { return PrinterMap::Load(PrinterMap::FilePath()).PortOf(printer); }

std::shared_ptr<Channel> StandInLibrary::Find(int handle) {
  platform::SlimLockHold hold(lock_);
  auto it = channels_.find(handle);
  return it == channels_.end() ? nullptr : it->second;
}

int StandInLibrary::AddChannel(std::shared_ptr<Channel> channel) {
  platform::SlimLockHold hold(lock_);
  if (initCount_ == 0) return ZQ_NOT_INITIALIZED;  // released while the open ran
  do {
    lastHandle_ = lastHandle_ == INT_MAX ? 1 : lastHandle_ + 1;
  } while (channels_.count(lastHandle_) != 0);
  channels_[lastHandle_] = std::move(channel);
  return lastHandle_;
}

int StandInLibrary::GetAvailableChannel(int nameKind, const char* printer, void* records, int* size) {
  if (!IsInitialized()) return ZQ_NOT_INITIALIZED;
  if (nameKind != kNameKindPrinterName || !printer || !size || *size < 0 || (!records && *size > 0))
    return ZQ_INVALID_ARGUMENT;
  CrashIfAsked(printer);
  int port = PortOf(printer);
  if (port == 0) return ZQ_UNKNOWN_PRINTER;
  WireFrame answer;
  Socket connection;
  int r = Channel::Exchange(port, WireFrame{WireFrame::List, printer}, answer, connection);
  if (r != ZQ_OK) return r;
  if (answer.kind == WireFrame::Refused) return ZQ_REFUSED;
  if (answer.kind != WireFrame::List || answer.payload.size() % kRecordSize != 0) return ZQ_MALFORMED;
  int needed = static_cast<int>(answer.payload.size());
  if (needed > *size) {
    *size = needed;
    return ZQ_BUFFER_TOO_SMALL;
  }
  if (needed > 0) std::memcpy(records, answer.payload.data(), answer.payload.size());
  *size = needed;
  return needed / static_cast<int>(kRecordSize);
}

int StandInLibrary::OpenChannel(int nameKind, const char* printer, unsigned long typeCode) {
  if (!IsInitialized()) return ZQ_NOT_INITIALIZED;
  if (nameKind != kNameKindPrinterName || !printer) return ZQ_INVALID_ARGUMENT;
  int port = PortOf(printer);
  if (port == 0) return ZQ_UNKNOWN_PRINTER;
  std::unique_ptr<Channel> channel;
  int r = Channel::Open(port, printer, static_cast<std::uint32_t>(typeCode), channel);
  if (r != ZQ_OK) return r;
  return AddChannel(std::move(channel));
}

int StandInLibrary::CloseChannel(int handle) {
  SlowCloseIfAsked();
  std::shared_ptr<Channel> closing;
  platform::SlimLockHold hold(lock_);
  if (initCount_ == 0) return ZQ_NOT_INITIALIZED;
  auto it = channels_.find(handle);
  if (it == channels_.end()) return ZQ_INVALID_HANDLE;
  closing = std::move(it->second);
  channels_.erase(it);
  return ZQ_OK;
}

int StandInLibrary::Send(int handle, const void* data, int length) {
  if (!IsInitialized()) return ZQ_NOT_INITIALIZED;
  if (length < 0 || (!data && length > 0)) return ZQ_INVALID_ARGUMENT;
  auto channel = Find(handle);
  if (!channel) return ZQ_INVALID_HANDLE;
  platform::SlimLockHold hold(channel->Lock());
  return channel->Send(data, length);
}

int StandInLibrary::Receive(int handle, void* buffer, int* size, int timeout) {
  if (!IsInitialized()) return ZQ_NOT_INITIALIZED;
  if (!size || *size < 0 || (!buffer && *size > 0)) return ZQ_INVALID_ARGUMENT;
  auto channel = Find(handle);
  if (!channel) return ZQ_INVALID_HANDLE;
  platform::SlimLockHold hold(channel->Lock());
  // A negative time-out would otherwise mean "for ever": the library never waits unbounded.
  return channel->Receive(buffer, size, timeout < 0 ? 0 : timeout);
}
