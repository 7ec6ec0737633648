// Test help: a local port standing for a printer that offers no channel; counts connections.
// The channel library stand-in is told that it serves the printer; each connection is closed at
// once, so the printer offers no channel.
#pragma once
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

class PrinterListener {
 public:
  PrinterListener();
  ~PrinterListener();
  PrinterListener(const PrinterListener&) = delete;
  PrinterListener& operator=(const PrinterListener&) = delete;

  bool IsListening() const { return port_ != 0; }
  int port() const { return port_; }
  // Connections accepted so far; waits until every connection already made is counted.
  int Connections();

 private:
  void AcceptLoop();
  bool AcceptPending(DWORD waitMs);

  UINT_PTR socket_ = ~UINT_PTR(0);  // a SOCKET; winsock2.h, which must precede windows.h, stays in the .cpp
  int port_ = 0;
  std::atomic<int> connections_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};
