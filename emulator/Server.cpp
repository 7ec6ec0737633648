// Server: the link protocol's emulator side, with each reply sent at its due time.
#include "emulator/Server.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <thread>

#include "platform/Mbcs.h"

namespace {

// How often a waiting thread looks at the stop flag.
constexpr int kPollMs = 50;
// How long a send to a library that does not read may take before the connection is given up.
constexpr int kSendTimeoutMs = 5000;

bool SendFrame(Socket& connection, char kind, const std::string& payload) {
  return connection.SendAll(WireFrame{kind, payload}.Encode(), kSendTimeoutMs);
}

// Waits for the next whole frame, looking at the stop flag. False when the connection ended,
// broke the protocol, or the emulator stops.
bool NextFrame(Socket& connection, WireFrameReader& reader, WireFrame& frame, const std::atomic<bool>& stop) {
  char chunk[4096];
  for (;;) {
    auto status = reader.Next(frame);
    if (status == WireFrameReader::Status::Frame) return true;
    if (status == WireFrameReader::Status::Malformed || stop) return false;
    int n = connection.Receive(chunk, sizeof chunk, kPollMs);
    if (n == Socket::kTimedOut) continue;
    if (n <= 0) return false;
    reader.Append(chunk, static_cast<std::size_t>(n));
  }
}

// The whole milliseconds to wait for a reply due at `at`, rounded up and at most the poll
// interval: rounded down, the last part of a delay would be spent polling without a pause, and
// on a small machine that spinning takes the processor from the program being measured.
int WaitMsUntil(std::chrono::steady_clock::time_point at) {
  auto left = std::chrono::duration_cast<std::chrono::microseconds>(at - std::chrono::steady_clock::now()).count();
  return static_cast<int>(std::clamp<long long>((left + 999) / 1000, 0, kPollMs));
}

}  // namespace

bool Server::Listen(int port, std::string& error) {
  listener_ = Socket::Listen(port);
  if (!listener_.IsValid()) {
    error = "cannot listen on 127.0.0.1:" + std::to_string(port);
    return false;
  }
  return true;
}

int Server::Find(const std::string& name) const {
  for (std::size_t i = 0; i < printers_.size(); ++i) {
    if (mbcs::EqualNoCase(printers_[i]->Name(), name)) return static_cast<int>(i);
  }
  return -1;
}

void Server::Run(const std::atomic<bool>& stop) {
  while (!stop) {
    Socket connection = listener_.Accept(kPollMs);
    if (connection.IsValid()) connections_.emplace_back(&Server::Serve, this, std::move(connection), std::cref(stop));
  }
  listener_.Close();
  for (auto& t : connections_) t.join();
  connections_.clear();
}

void Server::Serve(Socket connection, const std::atomic<bool>& stop) {
  WireFrameReader reader;
  WireFrame request;
  if (!NextFrame(connection, reader, request, stop)) return;
  bool open = request.kind == WireFrame::Open && request.payload.size() >= 4;
  if (!open && request.kind != WireFrame::List) return;  // not our protocol: hang up
  std::uint32_t type = open ? WireFrame::ReadUint32(request.payload, 0) : 0;
  int printer = Find(open ? request.payload.substr(4) : request.payload);
  if (printer < 0) {
    SendFrame(connection, WireFrame::Refused, "no such printer");
    return;
  }
  Printer& p = *printers_[printer];
  if (!open) {
    // A slow printer: the list comes late, unless the emulator stops meanwhile.
    const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(p.ListDelayMs());
    while (!stop && std::chrono::steady_clock::now() < due)
      std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    if (p.ListFails())
      SendFrame(connection, WireFrame::Refused, "channel list refused");
    else
      SendFrame(connection, WireFrame::List, p.ChannelRecords());
    return;
  }
  if (p.HangsOpen(type)) {
    // No answer: the connection is held until the library gives up or the emulator stops.
    char chunk[256];
    int n = Socket::kTimedOut;
    while (!stop && (n == Socket::kTimedOut || n > 0)) n = connection.Receive(chunk, sizeof chunk, kPollMs);
    return;
  }
  if (!p.Opens(type)) {
    SendFrame(connection, WireFrame::Refused, "open refused");
    return;
  }
  if (SendFrame(connection, WireFrame::Open, std::string())) ServeChannel(connection, reader, printer, type, stop);
}

void Server::ServeChannel(Socket& connection, WireFrameReader& reader, int printer, std::uint32_t type,
                          const std::atomic<bool>& stop) {
  Printer& p = *printers_[printer];
  Printer::Session session(type);
  struct Due {
    Clock::time_point at;
    std::string reply;
  };
  std::deque<Due> queue;
  Clock::time_point lastDue = Clock::now();
  char chunk[4096];
  while (!stop) {
    // Replies whose time has come go out first, in order.
    while (!queue.empty() && queue.front().at <= Clock::now()) {
      if (!SendFrame(connection, WireFrame::Reply, queue.front().reply)) return;
      queue.pop_front();
    }
    int wait = queue.empty() ? kPollMs : WaitMsUntil(queue.front().at);
    int n = connection.Receive(chunk, sizeof chunk, wait);
    if (n == Socket::kTimedOut) continue;
    if (n <= 0) return;
    reader.Append(chunk, static_cast<std::size_t>(n));
    WireFrame frame;
    for (;;) {
      auto status = reader.Next(frame);
      if (status == WireFrameReader::Status::NeedMore) break;
      if (status == WireFrameReader::Status::Malformed || frame.kind != WireFrame::Data) return;
      log_.Append(printer, type, frame.payload);
      Printer::Outcome outcome = p.OnData(session, frame.payload);
      for (const auto& note : outcome.notes) std::fprintf(stderr, "emulator: %s: %s\n", p.Name().c_str(), note.c_str());
      if (outcome.answer == Printer::Outcome::Answer::Drop) return;
      bool accepted = outcome.answer == Printer::Outcome::Answer::Accept;
      if (!SendFrame(connection, accepted ? WireFrame::Accepted : WireFrame::Refused,
                     accepted ? std::string() : std::string("data refused")))
        return;
      // The printer works through its requests one after another: each reply takes the delay.
      for (auto& reply : outcome.replies) {
        lastDue = std::max(lastDue, Clock::now()) + std::chrono::milliseconds(p.DelayMs());
        queue.push_back({lastDue, std::move(reply)});
      }
    }
  }
}
