// SlipMemory: one paper preset of the printer, its remote commands and reply parser; and the
// envelopes that each channel type puts around commands and replies.
#pragma once
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "printer/BinaryData.h"

// One preset ("slip memory"). Built from a number, the record is that number's low byte; after
// SetReply it is the record the printer sent: number, 20-byte name, paper feed path code (high
// byte first), 5 unused bytes, state byte.
class SlipMemory {
 public:
  // State byte values.
  static constexpr int kStateCurrent = 1;     // the printer's current preset
  static constexpr int kStateSelectable = 2;  // can be made current

  explicit SlipMemory(int number);

  const BinaryData& GetRecord() const { return m_record; }

  // "CM" request that reads this preset: 43 4D 02 00 01 nn.
  BinaryData RequestCommand() const;
  // "CN" nn then "SV", one string that makes this preset the printer's selected one.
  BinaryData SelectCommand() const;

  // Takes the record from a reply: the notation text between "CM:" and 3B 0C. Without a
  // complete payload the record becomes the single byte 00 (a preset not loaded).
  void SetReply(const BinaryData& reply);

  // True when the record is long enough to hold a name: the printer described the preset.
  bool HasNameField() const;
  // The preset's name, or empty for a short record or a preset whose state byte is 0.
  std::string GetName() const;
  // The paper feed path code, or -1 when the record is too short.
  int GetPaperPathCode() const;
  // The state byte, or -1 when the record is too short.
  int GetState() const;
  // The record byte at offset as 0..255, or -1 when the record has no byte there.
  int GetByte(int offset) const;
  // The two record bytes at offset, high byte first, or -1 when the record is too short.
  int GetWord(int offset) const;

 private:
  BinaryData::BYTE Number() const;

  BinaryData m_record;
};

// The presets as the load leaves them, in ascending number; the list's owner owns them.
using SlipMemoryList = std::list<std::unique_ptr<SlipMemory>>;

// The envelope of the channel type around a command: a frame for ChannelCommand, none for
// ChannelCommandRaw, the remote mode for any other.
void WrapForChannel(BinaryData& command, std::uint32_t typeCode);
// The envelope of the channel type taken off a reply: the frame header for ChannelCommand, the
// line header for any other.
void UnwrapFromChannel(BinaryData& reply, std::uint32_t typeCode);

// For channel type 1: 1B 28 52 08 00 00 "REMOTE1", the command, 1B 00 00 00.
void WrapRemoteMode(BinaryData& command);
// For ChannelCommand: 03, length + 1 (16 bits, high byte first), 00, the command.
void WrapCommandFrame(BinaryData& command);
// For replies on ChannelCommand: drops the 4-byte header.
void StripFrameHeader(BinaryData& reply);
// For replies on the other channels: drops everything up to and including the first CR LF.
void StripLineHeader(BinaryData& reply);
