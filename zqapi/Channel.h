// Channel: one open channel of a printer, a connection to the emulator that serves it.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "platform/SlimLock.h"
#include "zqapi/Socket.h"
#include "zqapi/WireFrameReader.h"

// Replies are kept in arrival order until ZQReceive takes them; a reply too large for the
// caller's buffer stays first in line. Once the connection fails (lost, malformed, no answer in
// time) it is closed and every later call reports that failure.
class Channel {
 public:
  // How long a connect, and the printer's answer to a request, may take.
  static constexpr int kConnectTimeoutMs = 2000;
  static constexpr int kAnswerTimeoutMs = 5000;
  // How long the answer to an open or to the channel list may take: long, as a real library may
  // block there, so that the program's own bounds (its /TIMEOUT) end such a wait first, however
  // slow the machine that runs the tests.
  static constexpr int kExchangeTimeoutMs = 30000;

  // Connects to the emulator on port, sends request and waits for its answer frame. Returns
  // ZQ_OK with the answer, or a negative result code. The socket stays open in connection.
  static int Exchange(int port, const WireFrame& request, WireFrame& answer, Socket& connection);
  // Opens the printer's channel of typeCode; ZQ_OK with the channel in opened, or a negative code.
  static int Open(int port, const std::string& printer, std::uint32_t typeCode, std::unique_ptr<Channel>& opened);

  explicit Channel(Socket connection) : socket_(std::move(connection)) {}

  // Sends the bytes as one unit and waits for the printer to take them: 0 or a negative code.
  int Send(const void* data, int length);
  // The ZQReceive contract: waits up to timeoutMs for a reply; copies it when it fits and
  // returns its length; else ZQ_BUFFER_TOO_SMALL with the length in *size, keeping the reply.
  int Receive(void* buffer, int* size, int timeoutMs);

  // Held for each call: a channel is used by one call at a time.
  platform::SlimLock& Lock() { return lock_; }

 private:
  // Reads what arrives within timeoutMs and files the frames it completes.
  void Pump(int timeoutMs);
  void Fail(int code);

  platform::SlimLock lock_;
  Socket socket_;
  WireFrameReader reader_;
  std::deque<std::string> replies_;
  std::deque<WireFrame> answers_;  // Accepted or Refused, one per Data frame sent
  int failure_ = 0;
};
