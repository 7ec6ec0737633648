// Server: the emulator's listener and its connections, one thread per connection.
#pragma once
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "emulator/ByteLog.h"
#include "emulator/Printer.h"
#include "zqapi/Socket.h"
#include "zqapi/WireFrameReader.h"

// A connection starts with one List or Open frame. A List is answered and the connection
// closed; an accepted Open makes it a channel, on which each Data frame is logged, accepted
// (or refused) at once and answered with the printer's replies, each at its due time.
class Server {
 public:
  Server(std::vector<std::unique_ptr<Printer>> printers, ByteLog& log)
      : printers_(std::move(printers)), log_(log) {}

  // Listens on 127.0.0.1:port (0: a free port). False with a message in error.
  bool Listen(int port, std::string& error);
  int Port() const { return listener_.LocalPort(); }
  const std::vector<std::unique_ptr<Printer>>& Printers() const { return printers_; }

  // Serves until stop is set; then ends every connection and returns.
  void Run(const std::atomic<bool>& stop);

 private:
  using Clock = std::chrono::steady_clock;
  // The index of the printer of that name (compared as the system compares names), or -1.
  int Find(const std::string& name) const;
  void Serve(Socket connection, const std::atomic<bool>& stop);
  void ServeChannel(Socket& connection, WireFrameReader& reader, int printer, std::uint32_t type,
                    const std::atomic<bool>& stop);

  std::vector<std::unique_ptr<Printer>> printers_;
  ByteLog& log_;
  Socket listener_;
  std::vector<std::thread> connections_;
};
