// Test help: a local port standing for a printer that offers no channel; counts connections.
#include <winsock2.h>

#include "PrinterListener.h"

// Binding to port 0 lets the system pick a free port, which getsockname reads back. If a step
// fails, port_ stays 0 and no thread starts, so IsListening() is false.
PrinterListener::PrinterListener() {
  WSADATA data;
  if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) return;
  socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof address;
  if (socket_ == INVALID_SOCKET || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(socket_, SOMAXCONN) != 0 || ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return;
  }
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { AcceptLoop(); });
}

PrinterListener::~PrinterListener() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (socket_ != INVALID_SOCKET) ::closesocket(socket_);
  ::WSACleanup();
}

bool PrinterListener::AcceptPending(DWORD waitMs) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(socket_, &readable);
  // waitMs must stay below 1000, as all of it goes into the microseconds field: 50 becomes 50000.
  timeval timeout = {0, static_cast<long>(waitMs * 1000)};
  if (::select(0, &readable, nullptr, nullptr, &timeout) != 1) return false;
  SOCKET client = ::accept(socket_, nullptr, nullptr);
  if (client == INVALID_SOCKET) return false;
  ::closesocket(client);
  ++connections_;
  return true;
}

void PrinterListener::AcceptLoop() {
  while (!stop_) AcceptPending(50);
}

// Joins the accept thread first, so that only the caller takes what is left in the backlog; the
// zero wait ends the loop at the first empty poll.
int PrinterListener::Connections() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  while (socket_ != INVALID_SOCKET && AcceptPending(0)) {
  }
  return connections_;
}
