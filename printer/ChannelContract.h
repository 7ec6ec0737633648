// The maker's channel library as the program relies on it: the seven functions, their pointer
// types, the record layout and the result codes. Any library that serves the program (the
// maker's, or our stand-in in zqapi/) is written against this header.
#pragma once

#include "printer/ChannelTypes.h"

// The library reports the channels of a printer as packed 8-byte records, little-endian:
// type code (4 bytes), status word (2 bytes, bit 0 = available), 2 bytes unused.
// Every function returns 0 or more on success and a negative code on failure; the program
// relies only on ResultBufferTooSmall and ResultNoReply (printer/ChannelTypes.h) besides that.
// The time-out of ZQReceive is in milliseconds. All seven are __stdcall, exported undecorated:
// on 32-bit Windows each callee pops its own arguments (0, 0, 16, 12, 4, 12 and 16 bytes).
extern "C" {
int __stdcall ZQInitialize(void);
int __stdcall ZQRelease(void);
int __stdcall ZQGetAvailableChannel(int nameKind, const char* printer, void* records, int* size);
int __stdcall ZQOpenChannel(int nameKind, const char* printer, unsigned long typeCode);
int __stdcall ZQCloseChannel(int handle);
int __stdcall ZQSend(int handle, const void* data, int length);
int __stdcall ZQReceive(int handle, void* buffer, int* size, int timeout);
}

// Pointer types for the program, which loads the library at run time with GetProcAddress.
using ZQInitializeFn = decltype(&ZQInitialize);
using ZQReleaseFn = decltype(&ZQRelease);
using ZQGetAvailableChannelFn = decltype(&ZQGetAvailableChannel);
using ZQOpenChannelFn = decltype(&ZQOpenChannel);
using ZQCloseChannelFn = decltype(&ZQCloseChannel);
using ZQSendFn = decltype(&ZQSend);
using ZQReceiveFn = decltype(&ZQReceive);
