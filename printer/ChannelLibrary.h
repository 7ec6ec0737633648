// ChannelLibrary: the maker's printer-channel library ZQAPI.dll, loaded at run time.
#pragma once
#include <windows.h>

#include "printer/ChannelContract.h"

// The seven functions of ZQAPI.dll, found once per process. Nothing is linked against the
// library: a missing library, or one that lacks any of the seven functions, counts as a library
// that knows no printer, and every call below then answers ResultNoChannel (-7) without calling
// anything.
class ChannelLibrary {
 public:
  // The process's library, loaded on the first call (from any thread).
  static const ChannelLibrary& Get();

  // How the module is loaded: LoadLibraryExW, or a stand-in in tests.
  using LoadLibraryExFn = HMODULE(WINAPI*)(LPCWSTR name, HANDLE file, DWORD flags);
  // Loads ZQAPI.dll from the program's folder or the system folder, never from the current
  // folder; where the system rejects the search flags, by its full path beside the program.
  // Null when there is none. The process's library uses LoadLibraryExW.
  static HMODULE LoadModule(LoadLibraryExFn load);

  // True when the library was found with all seven functions.
  bool IsLoaded() const { return m_loaded; }

  int Initialize() const;
  int Release() const;
  int GetAvailableChannel(int nameKind, const char* printer, void* records, int* size) const;
  int OpenChannel(int nameKind, const char* printer, unsigned long typeCode) const;
  int CloseChannel(int handle) const;
  int Send(int handle, const void* data, int length) const;
  int Receive(int handle, void* buffer, int* size, int timeout) const;

  ChannelLibrary(const ChannelLibrary&) = delete;
  ChannelLibrary& operator=(const ChannelLibrary&) = delete;

 private:
  ChannelLibrary();
  // Makes the process's library for Get, once (the system's one-time initialisation: a guarded
  // static would bring the C++ runtime's POSIX thread layer into the programs).
  static BOOL CALLBACK MakeOnce(PINIT_ONCE once, PVOID parameter, PVOID* library) noexcept;

  bool m_loaded = false;
  ZQInitializeFn m_initialize = nullptr;
  ZQReleaseFn m_release = nullptr;
  ZQGetAvailableChannelFn m_getAvailableChannel = nullptr;
  ZQOpenChannelFn m_openChannel = nullptr;
  ZQCloseChannelFn m_closeChannel = nullptr;
  ZQSendFn m_send = nullptr;
  ZQReceiveFn m_receive = nullptr;
};
