// StandInLibrary: the state behind the seven exported functions of our stand-in ZQAPI.dll.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "platform/SlimLock.h"
#include "zqapi/Channel.h"

// One per process (a library's state lives as long as the library is loaded). The handle table
// is guarded by a lock; a call on a channel holds only that channel's lock while it waits, so
// closing a channel from another thread never pulls the connection from under a waiting call.
class StandInLibrary {
 public:
  static StandInLibrary& Instance();

  // Counted: the channels still open are closed when the last initialisation is released.
  int Initialize();
  int Release();

  int GetAvailableChannel(int nameKind, const char* printer, void* records, int* size);
  int OpenChannel(int nameKind, const char* printer, unsigned long typeCode);
  int CloseChannel(int handle);
  int Send(int handle, const void* data, int length);
  int Receive(int handle, void* buffer, int* size, int timeout);

 private:
  bool IsInitialized();
  // The port that serves a printer named with nameKind 1; 0 for an unknown printer.
  static int PortOf(const char* printer);
  // The open channel of a handle, or null.
  std::shared_ptr<Channel> Find(int handle);
  int AddChannel(std::shared_ptr<Channel> channel);

  platform::SlimLock lock_;
  int initCount_ = 0;
  int lastHandle_ = 0;
  std::map<int, std::shared_ptr<Channel>> channels_;
};
