// ServedPipe: a named pipe that a test serves, to learn whether a program connected to it.
#pragma once
#include <windows.h>

#include <string>

#include "platform/Handle.h"

class ServedPipe {
 public:
  // Serves "\\.\pipe\<name>" (any number of clients) until the object goes.
  explicit ServedPipe(const std::string& name)
      : m_pipe(::CreateNamedPipeA(("\\\\.\\pipe\\" + name).c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_NOWAIT,
                                  PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr)) {}
  bool IsServed() const { return static_cast<bool>(m_pipe); }
  // Whether a client has connected (or connected and gone): a listening pipe in no-wait mode
  // says so at once.
  bool WasConnected() const {
    ::ConnectNamedPipe(m_pipe.get(), nullptr);
    return ::GetLastError() != ERROR_PIPE_LISTENING;
  }

 private:
  platform::Handle m_pipe;
};
