// Channel: requests to the emulator, and the send and receive contracts of the library.
#include "zqapi/Channel.h"

#include <chrono>
#include <cstring>

#include "zqapi/ZQAPI.h"

namespace {

using Clock = std::chrono::steady_clock;

// An expired deadline gives 0 rather than a negative number, so the result can go straight to a
// receive as its time-out. Fractions are dropped: 1.9 ms left gives 1.
int RemainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

int Channel::Exchange(int port, const WireFrame& request, WireFrame& answer, Socket& connection) {
  connection = Socket::Connect(port, kConnectTimeoutMs);
  if (!connection.IsValid() || !connection.SendAll(request.Encode(), kAnswerTimeoutMs)) return ZQ_CONNECTION_FAILED;
  WireFrameReader reader;
  // The deadline is set once for the whole answer, so an answer arriving in small pieces cannot
  // stretch the wait.
  auto deadline = Clock::now() + std::chrono::milliseconds(kExchangeTimeoutMs);
  char chunk[4096];
  for (;;) {
    switch (reader.Next(answer)) {
      case WireFrameReader::Status::Frame: return ZQ_OK;
      case WireFrameReader::Status::Malformed: return ZQ_MALFORMED;
      case WireFrameReader::Status::NeedMore: break;
    }
    int n = connection.Receive(chunk, sizeof chunk, RemainingMs(deadline));
    // Unlike in Pump, a time-out ends the exchange here with the same code as a lost connection.
    if (n <= 0) return ZQ_CONNECTION_FAILED;
    reader.Append(chunk, static_cast<std::size_t>(n));
  }
}

int Channel::Open(int port, const std::string& printer, std::uint32_t typeCode, std::unique_ptr<Channel>& opened) {
  WireFrame request{WireFrame::Open, WireFrame::Uint32(typeCode) + printer};
  WireFrame answer;
  Socket connection;
  int r = Exchange(port, request, answer, connection);
  if (r != ZQ_OK) return r;
  if (answer.kind == WireFrame::Refused) return ZQ_REFUSED;
  // Only an Open frame with an empty payload confirms the channel. On each failing path `opened`
  // keeps what it held.
  if (answer.kind != WireFrame::Open || !answer.payload.empty()) return ZQ_MALFORMED;
  opened = std::make_unique<Channel>(std::move(connection));
  return ZQ_OK;
}

void Channel::Fail(int code) {
  // The first failure is kept, so later calls report the original cause and not a consequence of
  // the closed socket.
  if (failure_ == 0) failure_ = code;
  socket_.Close();
}

void Channel::Pump(int timeoutMs) {
  if (failure_ != 0) return;
  char chunk[4096];
  int n = socket_.Receive(chunk, sizeof chunk, timeoutMs);
  // A time-out is no failure here: Send and Receive hold their own deadlines and decide what
  // running out of time means.
  if (n == Socket::kTimedOut) return;
  if (n <= 0) return Fail(ZQ_CONNECTION_FAILED);
  reader_.Append(chunk, static_cast<std::size_t>(n));
  WireFrame frame;
  // One chunk may complete several frames or none, so the reader is drained until it needs more
  // bytes. Frames filed before a malformed one stay in their queues.
  for (;;) {
    auto status = reader_.Next(frame);
    if (status == WireFrameReader::Status::NeedMore) return;
    if (status == WireFrameReader::Status::Malformed) return Fail(ZQ_MALFORMED);
    if (frame.kind == WireFrame::Reply) {
      replies_.push_back(std::move(frame.payload));
    } else if (frame.kind == WireFrame::Accepted || frame.kind == WireFrame::Refused) {
      answers_.push_back(std::move(frame));
    } else {
      return Fail(ZQ_MALFORMED);
    }
  }
}

int Channel::Send(const void* data, int length) {
  if (failure_ != 0) return failure_;
  WireFrame frame{WireFrame::Data, std::string(static_cast<const char*>(data), static_cast<std::size_t>(length))};
  if (!socket_.SendAll(frame.Encode(), kAnswerTimeoutMs)) {
    Fail(ZQ_CONNECTION_FAILED);
    return failure_;
  }
  auto deadline = Clock::now() + std::chrono::milliseconds(kAnswerTimeoutMs);
  // Replies that arrive during this wait are queued by Pump for a later Receive. The queue is
  // looked at before the failure, so an answer that came just ahead of a failure still counts.
  while (answers_.empty()) {
    if (failure_ != 0) return failure_;
    if (Clock::now() >= deadline) {
      // A late answer would be taken for the next send's: the connection is of no more use.
      Fail(ZQ_CONNECTION_FAILED);
      return failure_;
    }
    Pump(RemainingMs(deadline));
  }
  WireFrame answer = std::move(answers_.front());
  answers_.pop_front();
  return answer.kind == WireFrame::Accepted ? ZQ_OK : ZQ_REFUSED;
}

int Channel::Receive(void* buffer, int* size, int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // Bytes that already arrived count even with a time-out of 0.
  if (replies_.empty()) Pump(0);
  // Replies already queued are handed out even after the connection has failed; the failure is
  // reported once the queue is empty.
  while (replies_.empty()) {
    if (failure_ != 0) return failure_;
    if (Clock::now() >= deadline) return ZQ_NO_REPLY;
    Pump(RemainingMs(deadline));
  }
  const std::string& reply = replies_.front();
  int length = static_cast<int>(reply.size());
  // With *size 256, a 300-byte reply sets *size to 300 and stays queued; a second call with room
  // for 300 takes it.
  if (length > *size) {
    *size = length;
    return ZQ_BUFFER_TOO_SMALL;
  }
  // An empty reply copies nothing, leaves the buffer untouched and returns 0.
  if (length > 0) std::memcpy(buffer, reply.data(), reply.size());
  *size = length;
  replies_.pop_front();
  return length;
}
