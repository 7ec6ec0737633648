// The printer-channel library's binary interface: the seven functions, their pointer types and result codes.
#pragma once

// The library reports the channels of a printer as packed 8-byte records, little-endian:
// type code (4 bytes), status word (2 bytes, bit 0 = available), 2 bytes unused.
// Every function returns 0 or more on success and a negative code on failure. The time-out of
// ZQReceive is in milliseconds.
extern "C" {
int __stdcall ZQInitialize(void);
int __stdcall ZQRelease(void);
int __stdcall ZQGetAvailableChannel(int nameKind, const char* printer, void* records, int* size);
int __stdcall ZQOpenChannel(int nameKind, const char* printer, unsigned long typeCode);
int __stdcall ZQCloseChannel(int handle);
int __stdcall ZQSend(int handle, const void* data, int length);
int __stdcall ZQReceive(int handle, void* buffer, int* size, int timeout);
}

// Pointer types for callers that load the library at run time with GetProcAddress.
using ZQInitializeFn = int(__stdcall*)(void);
using ZQReleaseFn = int(__stdcall*)(void);
using ZQGetAvailableChannelFn = int(__stdcall*)(int nameKind, const char* printer, void* records, int* size);
using ZQOpenChannelFn = int(__stdcall*)(int nameKind, const char* printer, unsigned long typeCode);
using ZQCloseChannelFn = int(__stdcall*)(int handle);
using ZQSendFn = int(__stdcall*)(int handle, const void* data, int length);
using ZQReceiveFn = int(__stdcall*)(int handle, void* buffer, int* size, int timeout);

// Result codes of our stand-in library. Callers rely only on -4 and -9 and on "negative is a
// failure"; the others tell a test or a log what went wrong. -7 is left out on purpose: the
// program uses it for "no usable channel" of its own.
enum ZQResult {
  ZQ_OK = 0,
  ZQ_NOT_INITIALIZED = -1,     // no ZQInitialize in effect
  ZQ_INVALID_ARGUMENT = -2,    // null pointer, negative size or length, a nameKind other than 1
  ZQ_UNKNOWN_PRINTER = -3,     // the printer is not in the mapping file (or there is no such file)
  ZQ_BUFFER_TOO_SMALL = -4,    // *size now holds the number of bytes needed; nothing is lost
  ZQ_CONNECTION_FAILED = -5,   // the printer cannot be reached, or the connection was lost
  ZQ_REFUSED = -6,             // the printer refused the channel list, the open or the data
  ZQ_INVALID_HANDLE = -8,      // not a handle of an open channel
  ZQ_NO_REPLY = -9,            // nothing arrived within the time-out
  ZQ_MALFORMED = -10,          // the printer sent something that is not a frame of the protocol
};
