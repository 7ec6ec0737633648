// Socket: the few socket calls the link needs, with their Winsock and POSIX forms side by side.
#include "zqapi/Socket.h"

#include <chrono>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#else
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
using Length = int;
bool WouldBlock() {
  int e = WSAGetLastError();
  return e == WSAEWOULDBLOCK || e == WSAEINPROGRESS;
}
void CloseNative(Socket::Native s) { closesocket(s); }
#else
using Length = socklen_t;
bool WouldBlock() { return errno == EWOULDBLOCK || errno == EAGAIN || errno == EINPROGRESS || errno == EINTR; }
void CloseNative(Socket::Native s) { ::close(s); }
#endif

sockaddr_in LoopbackAddress(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<unsigned short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

int RemainingMs(std::chrono::steady_clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    Close();
    socket_ = other.socket_;
    other.socket_ = kInvalid;
  }
  return *this;
}

bool Socket::StartUp() {
#ifdef _WIN32
  // Winsock is started once and never cleaned up: the library's release may run while the
  // process exits under the loader lock, where WSACleanup must not be called. The process's
  // end frees it.
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
#else
  return true;
#endif
}

bool Socket::Prepare() {
  int on = 1;
  setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
#ifdef _WIN32
  // A socket inherited by a child process would keep the connection open after we close it.
  SetHandleInformation(reinterpret_cast<HANDLE>(socket_), HANDLE_FLAG_INHERIT, 0);
  u_long nonBlocking = 1;
  return ioctlsocket(socket_, FIONBIO, &nonBlocking) == 0;
#else
  fcntl(socket_, F_SETFD, FD_CLOEXEC);
  int flags = fcntl(socket_, F_GETFL, 0);
  return flags >= 0 && fcntl(socket_, F_SETFL, flags | O_NONBLOCK) == 0;
#endif
}

Socket::Wait Socket::WaitFor(bool writable, int timeoutMs) const {
#ifdef _WIN32
  fd_set ready, failed;
  FD_ZERO(&ready);
  FD_ZERO(&failed);
  FD_SET(socket_, &ready);
  FD_SET(socket_, &failed);
  timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  // A failed connect shows in the exception set, not the write set.
  int n = select(0, writable ? nullptr : &ready, writable ? &ready : nullptr, &failed, &limit);
  if (n < 0) return Wait::Failed;
  if (n == 0) return Wait::TimedOut;
  return FD_ISSET(socket_, &ready) ? Wait::Ready : Wait::Failed;
#else
  pollfd entry{socket_, static_cast<short>(writable ? POLLOUT : POLLIN), 0};
  int n;
  do {
    n = poll(&entry, 1, timeoutMs);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return Wait::Failed;
  if (n == 0) return Wait::TimedOut;
  // POLLHUP and POLLERR count as ready: the next read or write then reports what happened.
  return Wait::Ready;
#endif
}

Socket Socket::Connect(int port, int timeoutMs) {
  Socket s(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  if (!s.IsValid() || !s.Prepare()) return Socket();
  sockaddr_in address = LoopbackAddress(port);
  if (::connect(s.socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return s;
  if (!WouldBlock() || s.WaitFor(true, timeoutMs) != Wait::Ready) return Socket();
  int error = 0;
  Length length = sizeof error;
  if (getsockopt(s.socket_, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0 || error != 0)
    return Socket();
  return s;
}

Socket Socket::Listen(int port) {
  Socket s(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  if (!s.IsValid()) return Socket();
#ifndef _WIN32
  // A restart on a fixed port must not wait for the old connections' TIME_WAIT to pass.
  int on = 1;
  setsockopt(s.socket_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
#endif
  sockaddr_in address = LoopbackAddress(port);
  if (::bind(s.socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return Socket();
  if (::listen(s.socket_, 16) != 0 || !s.Prepare()) return Socket();
  return s;
}

Socket Socket::Accept(int timeoutMs) {
  if (WaitFor(false, timeoutMs) != Wait::Ready) return Socket();
  Socket s(::accept(socket_, nullptr, nullptr));
  if (!s.IsValid() || !s.Prepare()) return Socket();
  return s;
}

int Socket::LocalPort() const {
  sockaddr_in address{};
  Length length = sizeof address;
  if (getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  return ntohs(address.sin_port);
}

int Socket::Receive(char* buffer, int capacity, int timeoutMs) {
  if (!IsValid()) return kFailed;
  Wait w = WaitFor(false, timeoutMs);
  if (w == Wait::TimedOut) return kTimedOut;
  if (w == Wait::Failed) return kFailed;
  auto n = ::recv(socket_, buffer, capacity, 0);
  if (n > 0) return static_cast<int>(n);
  if (n == 0) return kClosed;
  return WouldBlock() ? kTimedOut : kFailed;
}

bool Socket::SendAll(const std::string& bytes, int timeoutMs) {
  if (!IsValid()) return false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::size_t sent = 0;
  while (sent < bytes.size()) {
#ifdef _WIN32
    int n = ::send(socket_, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
#else
    auto n = ::send(socket_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
#endif
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && !WouldBlock()) return false;
    if (WaitFor(true, RemainingMs(deadline)) != Wait::Ready) return false;
  }
  return true;
}

void Socket::Close() {
  if (IsValid()) CloseNative(socket_);
  socket_ = kInvalid;
}
