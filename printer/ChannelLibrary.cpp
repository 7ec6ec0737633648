// ChannelLibrary: the maker's printer-channel library ZQAPI.dll, loaded at run time.
#include "printer/ChannelLibrary.h"

#include <shlwapi.h>

#include <new>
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
  // every static object is gone, so nothing here may unload it, and the object is never deleted.
  static INIT_ONCE once = INIT_ONCE_STATIC_INIT;
  void* library = nullptr;
  if (!::InitOnceExecuteOnce(&once, &ChannelLibrary::MakeOnce, nullptr, &library)) throw std::bad_alloc();
  return *static_cast<const ChannelLibrary*>(library);
}

BOOL CALLBACK ChannelLibrary::MakeOnce(PINIT_ONCE, PVOID, PVOID* library) noexcept {
  try {
    *library = new ChannelLibrary();
    return TRUE;
  } catch (const std::bad_alloc&) {
    return FALSE;  // the next call tries again
  }
}

HMODULE ChannelLibrary::LoadModule(LoadLibraryExFn load) { return LoadFromTrustedFolders(load); }

ChannelLibrary::ChannelLibrary() {
  HMODULE module = LoadFromTrustedFolders(&::LoadLibraryExW);
  if (!module) return;
  // A library without all seven functions is not the maker's library; it is never called, and
  // stays loaded like any other library that was loaded once.
  m_loaded = Find(module, "ZQInitialize", m_initialize) && Find(module, "ZQRelease", m_release) &&
             Find(module, "ZQGetAvailableChannel", m_getAvailableChannel) &&
             Find(module, "ZQOpenChannel", m_openChannel) && Find(module, "ZQCloseChannel", m_closeChannel) &&
             Find(module, "ZQSend", m_send) && Find(module, "ZQReceive", m_receive);
}

int ChannelLibrary::Initialize() const { return m_loaded ? m_initialize() : ResultNoChannel; }

int ChannelLibrary::Release() const { return m_loaded ? m_release() : ResultNoChannel; }

int ChannelLibrary::GetAvailableChannel(int nameKind, const char* printer, void* records, int* size) const {
  return m_loaded ? m_getAvailableChannel(nameKind, printer, records, size) : ResultNoChannel;
}

int ChannelLibrary::OpenChannel(int nameKind, const char* printer, unsigned long typeCode) const {
  return m_loaded ? m_openChannel(nameKind, printer, typeCode) : ResultNoChannel;
}

int ChannelLibrary::CloseChannel(int handle) const { return m_loaded ? m_closeChannel(handle) : ResultNoChannel; }

int ChannelLibrary::Send(int handle, const void* data, int length) const {
  return m_loaded ? m_send(handle, data, length) : ResultNoChannel;
}

int ChannelLibrary::Receive(int handle, void* buffer, int* size, int timeout) const {
  return m_loaded ? m_receive(handle, buffer, size, timeout) : ResultNoChannel;
}
