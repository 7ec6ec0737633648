// Our stand-in channel library: the program's contract with it, and the stand-in's own result codes.
#pragma once

#include "printer/ChannelContract.h"

// Result codes of our stand-in library. Callers rely only on -4 and -9 and on "negative is a
// failure"; the others tell a test or a log what went wrong. -7 is left out on purpose: the
// program uses it for "no usable channel" of its own.
enum ZQResult {
  ZQ_OK = 0,
  ZQ_NOT_INITIALIZED = -1,    // no ZQInitialize in effect
  ZQ_INVALID_ARGUMENT = -2,   // null pointer, negative size or length, a nameKind other than 1
  ZQ_UNKNOWN_PRINTER = -3,    // the printer is not in the mapping file (or there is no such file)
  ZQ_BUFFER_TOO_SMALL = -4,   // *size now holds the number of bytes needed; nothing is lost
  ZQ_CONNECTION_FAILED = -5,  // the printer cannot be reached, or the connection was lost
  ZQ_REFUSED = -6,            // the printer refused the channel list, the open or the data
  ZQ_INVALID_HANDLE = -8,     // not a handle of an open channel
  ZQ_NO_REPLY = -9,           // nothing arrived within the time-out
  ZQ_MALFORMED = -10,         // the printer sent something that is not a frame of the protocol
};

static_assert(ZQ_BUFFER_TOO_SMALL == ResultBufferTooSmall, "the program's code for a buffer too small");
static_assert(ZQ_NO_REPLY == ResultNoReply, "the program's code for no reply");
static_assert(ZQ_INVALID_HANDLE != ResultNoChannel && ZQ_MALFORMED != ResultNoChannel, "-7 is the program's own code");
