// Test help: a local port that the channel library stand-in is told serves one printer; it
// counts the connections made to it and closes each at once, so the printer offers no channel.
#pragma once
#include <winsock2.h>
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

  SOCKET socket_ = INVALID_SOCKET;
  int port_ = 0;
  std::atomic<int> connections_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};
