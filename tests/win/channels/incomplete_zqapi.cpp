// A ZQAPI.dll without ZQRelease: the program must take it for no library at all, although its
// other functions would report a usable channel.
#include <cstring>

#include "zqapi/ZQAPI.h"

#define ZQ_EXPORT extern "C" __declspec(dllexport)

ZQ_EXPORT int __stdcall ZQInitialize(void) { return 0; }

ZQ_EXPORT int __stdcall ZQGetAvailableChannel(int, const char*, void* records, int* size) {
  static const unsigned char record[8] = {0x03, 0x00, 0x00, 0x10, 0x01, 0x00, 0x00, 0x00};  // ChannelCommand, available
  if (!size) return ZQ_INVALID_ARGUMENT;
  if (!records || *size < 8) {
    *size = 8;
    return ZQ_BUFFER_TOO_SMALL;
  }
  std::memcpy(records, record, sizeof record);
  return 1;
}

ZQ_EXPORT int __stdcall ZQOpenChannel(int, const char*, unsigned long) { return 1; }
ZQ_EXPORT int __stdcall ZQCloseChannel(int) { return 0; }
ZQ_EXPORT int __stdcall ZQSend(int, const void*, int) { return 0; }
ZQ_EXPORT int __stdcall ZQReceive(int, void*, int* size, int) {
  if (size) *size = 0;
  return 0;
}
