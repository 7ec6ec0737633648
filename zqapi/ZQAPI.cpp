// The seven exported functions of our ZQAPI.dll: each hands its call to the library's state.
#include "zqapi/ZQAPI.h"

#include "zqapi/StandInLibrary.h"

namespace {

// No C++ exception may cross the library's C interface; an exhausted heap is a failure.
template <typename Call>
int Guarded(Call call) {
  try {
    return call(StandInLibrary::Instance());
  } catch (...) {
    return ZQ_CONNECTION_FAILED;
  }
}

}  // namespace

extern "C" {

int __stdcall ZQInitialize(void) {
  return Guarded([](StandInLibrary& library) { return library.Initialize(); });
}

int __stdcall ZQRelease(void) {
  return Guarded([](StandInLibrary& library) { return library.Release(); });
}

int __stdcall ZQGetAvailableChannel(int nameKind, const char* printer, void* records, int* size) {
  return Guarded([&](StandInLibrary& library) { return library.GetAvailableChannel(nameKind, printer, records, size); });
}

int __stdcall ZQOpenChannel(int nameKind, const char* printer, unsigned long typeCode) {
  return Guarded([&](StandInLibrary& library) { return library.OpenChannel(nameKind, printer, typeCode); });
}

int __stdcall ZQCloseChannel(int handle) {
  return Guarded([&](StandInLibrary& library) { return library.CloseChannel(handle); });
}

int __stdcall ZQSend(int handle, const void* data, int length) {
  return Guarded([&](StandInLibrary& library) { return library.Send(handle, data, length); });
}

int __stdcall ZQReceive(int handle, void* buffer, int* size, int timeout) {
  return Guarded([&](StandInLibrary& library) { return library.Receive(handle, buffer, size, timeout); });
}

}  // extern "C"
