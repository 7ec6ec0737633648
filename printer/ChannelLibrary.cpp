// ChannelLibrary: the maker's printer-channel library ZQAPI.dll, loaded at run time.
#include "printer/ChannelLibrary.h"

#include <shlwapi.h>

#include <string>

#include "platform/Program.h"
#include "platform/Unicode.h"
#include "printer/ChannelTypes.h"

namespace {

// Looks in the program's own folder, then in the system folders; never in the current folder,
// where anybody could have put a ZQAPI.dll of their own.
HMODULE LoadFromTrustedFolders(ChannelLibrary::LoadLibraryExFn load) {
  // A library that cannot be read must not stop the program with a system message box.
  DWORD oldMode = 0;
  const BOOL modeSet = ::SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &oldMode);
  HMODULE module = load(L"ZQAPI.dll", nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!module && ::GetLastError() == ERROR_INVALID_PARAMETER) {
    // Windows 7 without the update that added the search flags: the file beside the program,
    // by its full path.
    // By its characters: a folder name outside the system code page is still found.
    const std::wstring program = platform::Wide(platform::ProgramPath());
    if (!program.empty()) {
      const wchar_t* name = ::PathFindFileNameW(program.c_str());
      const std::wstring folder(program.c_str(), static_cast<std::size_t>(name - program.c_str()));
      module = load((folder + L"ZQAPI.dll").c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    }
  }
  if (modeSet) ::SetThreadErrorMode(oldMode, nullptr);
  return module;
}

template <typename Function>
bool Find(HMODULE module, const char* name, Function& function) {
  // GetProcAddress gives a generic function pointer; the library's own header fixes the type.
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
  return function != nullptr;
}

}  // namespace

const ChannelLibrary& ChannelLibrary::Get() {
  // Once loaded, the library stays for the life of the process, as a library in the program's
  // import table would: the main thread's ZQRelease runs as the process ends, possibly after
  // every static object is gone, so nothing here may unload it.
  static const ChannelLibrary library;
  return library;
}

HMODULE ChannelLibrary::LoadModule(LoadLibraryExFn load) { return LoadFromTrustedFolders(load); }

ChannelLibrary::ChannelLibrary() {
  HMODULE module = LoadFromTrustedFolders(&::LoadLibraryExW);
  if (!module) return;
  // A library without all seven functions is not the maker's library; it is never called, and
  // stays loaded like any other library that was loaded once.
  loaded_ = Find(module, "ZQInitialize", initialize_) && Find(module, "ZQRelease", release_) &&
            Find(module, "ZQGetAvailableChannel", getAvailableChannel_) &&
            Find(module, "ZQOpenChannel", openChannel_) && Find(module, "ZQCloseChannel", closeChannel_) &&
            Find(module, "ZQSend", send_) && Find(module, "ZQReceive", receive_);
}

int ChannelLibrary::Initialize() const { return loaded_ ? initialize_() : ResultNoChannel; }

int ChannelLibrary::Release() const { return loaded_ ? release_() : ResultNoChannel; }

int ChannelLibrary::GetAvailableChannel(int nameKind, const char* printer, void* records, int* size) const {
  return loaded_ ? getAvailableChannel_(nameKind, printer, records, size) : ResultNoChannel;
}

int ChannelLibrary::OpenChannel(int nameKind, const char* printer, unsigned long typeCode) const {
  return loaded_ ? openChannel_(nameKind, printer, typeCode) : ResultNoChannel;
}

int ChannelLibrary::CloseChannel(int handle) const { return loaded_ ? closeChannel_(handle) : ResultNoChannel; }

int ChannelLibrary::Send(int handle, const void* data, int length) const {
  return loaded_ ? send_(handle, data, length) : ResultNoChannel;
}

int ChannelLibrary::Receive(int handle, void* buffer, int* size, int timeout) const {
  return loaded_ ? receive_(handle, buffer, size, timeout) : ResultNoChannel;
}
