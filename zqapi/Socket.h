// Socket: a TCP connection or listener on 127.0.0.1, over Winsock or POSIX sockets.
#pragma once
#include <cstdint>
#include <string>

// Owns one socket; closed by the destructor. Every socket is non-blocking, has Nagle's delay
// off (the traffic is small request and reply frames) and is not inherited by child processes.
// Every wait has a bound: nothing here blocks for longer than the time-out it is given.
class Socket {
 public:
#ifdef _WIN32
  using Native = std::uintptr_t;
#else
  using Native = int;
#endif
  static constexpr int kClosed = 0;
  static constexpr int kFailed = -1;
  static constexpr int kTimedOut = -2;

  Socket() = default;
  ~Socket() { Close(); }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  Socket(Socket&& other) noexcept : socket_(other.socket_) { other.socket_ = kInvalid; }
  Socket& operator=(Socket&& other) noexcept;

  // Prepares the socket layer of the process (Winsock); true when sockets can be used.
  static bool StartUp();

  // Connects to 127.0.0.1:port within timeoutMs; an invalid socket on failure.
  static Socket Connect(int port, int timeoutMs);
  // Listens on 127.0.0.1:port; port 0 takes a free port (LocalPort tells which).
  static Socket Listen(int port);
  // Waits up to timeoutMs for a connection on a listening socket; an invalid socket if none.
  Socket Accept(int timeoutMs);

  bool IsValid() const { return socket_ != kInvalid; }
  int LocalPort() const;

  // Waits up to timeoutMs for bytes and reads at most capacity of them. Returns the number
  // read, kClosed when the peer closed the connection, kTimedOut or kFailed.
  int Receive(char* buffer, int capacity, int timeoutMs);
  // Sends every byte, waiting at most timeoutMs in all for room to send.
  bool SendAll(const std::string& bytes, int timeoutMs);
  void Close();

 private:
  static constexpr Native kInvalid = static_cast<Native>(-1);
  explicit Socket(Native socket) : socket_(socket) {}
  // Makes a fresh socket non-blocking, without Nagle's delay and not inheritable.
  bool Prepare();
  enum class Wait { Ready, TimedOut, Failed };
  Wait WaitFor(bool writable, int timeoutMs) const;

  Native socket_ = kInvalid;
};
