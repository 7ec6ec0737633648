// Type codes of the printer's channels and the result codes of the channel library.
#pragma once
#include <cstdint>

// Channel type codes, as the channel library reports them in its channel list.
constexpr std::uint32_t ChannelCommandRaw = 0x10010003;  // commands bare, replies after a CR LF line
constexpr std::uint32_t ChannelCommand = 0x10000003;     // commands and replies in a 4-byte frame
constexpr std::uint32_t ChannelData = 1;                 // commands in the remote-mode envelope

// Result codes: 0 or more is success, every negative value is a failure.
constexpr int ResultBufferTooSmall = -4;  // the size argument now holds the size needed
constexpr int ResultNoChannel = -7;       // no usable channel of that type code
constexpr int ResultNoReply = -9;         // nothing arrived within the time-out
