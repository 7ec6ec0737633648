// SlipMemory: preset records, the "CM"/"CN"/"SV" remote commands, and the channel envelopes.
#include "printer/SlipMemory.h"

#include <algorithm>

#include "printer/ChannelTypes.h"

namespace {

// Fixed command bytes, written in the command notation.
const char kRequestHead[] = "\"CM\"020001";  // 43 4D 02 00 01, then the number
const char kSelectHead[] = "\"CN\"020000";   // 43 4E 02 00 00, then the number
const char kSaveCommand[] = "\"SV\"0000";    // 53 56 00 00
const char kReplyStart[] = "\"CM:\"";        // 43 4D 3A
const char kReplyEnd[] = "\";\"0C";          // 3B 0C
const char kRemoteModeHead[] = "1B\"(R\"080000\"REMOTE1\"";
const char kRemoteModeTail[] = "1B000000";
const char kFrameHead[] = "03000000";
const char kLineEnd[] = "0d0a";

BinaryData Notation(const char* text) { return BinaryData(std::string(text)); }

// The bytes up to the first 00, or all of them: how the printer ends a short text.
std::string UpToFirstZero(const BinaryData& bytes) {
  const char* begin = reinterpret_cast<const char*>(bytes.GetData());
  if (!begin) return std::string();
  const char* end = begin + bytes.GetLength();
  return std::string(begin, std::find(begin, end, '\0'));
}

// The record: number, name, paper feed path code (high byte first), 5 unused bytes, state byte.
constexpr int kNameOffset = 1;
constexpr int kNameLength = 20;
constexpr int kPaperPathOffset = 21;
constexpr int kStateOffset = 28;

}  // namespace

SlipMemory::SlipMemory(int number) : m_record(static_cast<BinaryData::BYTE>(number & 0xFF), 1) {}

BinaryData::BYTE SlipMemory::Number() const {
  // Commands are built only for presets made from a number; an emptied record reads as preset 0
  // rather than past the block.
  return m_record.GetLength() > 0 ? m_record.GetData()[0] : 0;
}

BinaryData SlipMemory::RequestCommand() const {
  BinaryData command = Notation(kRequestHead);
  command += Number();
  return command;
}

BinaryData SlipMemory::SelectCommand() const {
  BinaryData command = Notation(kSelectHead);
  command += Number();
  command += Notation(kSaveCommand);
  return command;
}

void SlipMemory::SetReply(const BinaryData& reply) {
  m_record.SetLength(1);
  m_record.GetData()[0] = 0;

  const BinaryData start = Notation(kReplyStart);
  const int startAt = reply.Find(start);
  if (startAt < 0) return;
  // When "CM:" ends the reply, Mid gives the whole reply back; the terminator is then looked
  // for from the beginning.
  BinaryData payload = reply.Mid(startAt + start.GetLength());
  const int endAt = payload.Find(Notation(kReplyEnd));
  if (endAt < 0) return;
  payload.SetLength(endAt);
  m_record = BinaryData(UpToFirstZero(payload));
}

bool SlipMemory::HasNameField() const { return m_record.GetLength() >= kNameOffset + kNameLength; }

std::string SlipMemory::GetName() const {
  if (!HasNameField()) return std::string();
  if (GetState() == 0) return std::string();
  return UpToFirstZero(m_record.Mid(kNameOffset, kNameLength));
}

int SlipMemory::GetPaperPathCode() const { return GetWord(kPaperPathOffset); }

int SlipMemory::GetState() const { return GetByte(kStateOffset); }

int SlipMemory::GetByte(int offset) const {
  if (offset < 0 || offset >= m_record.GetLength()) return -1;
  return m_record.GetData()[offset];
}

int SlipMemory::GetWord(int offset) const {
  if (offset < 0 || offset > m_record.GetLength() - 2) return -1;
  return m_record.GetData()[offset] * 256 + m_record.GetData()[offset + 1];
}

void WrapRemoteMode(BinaryData& command) { command = Notation(kRemoteModeHead) + command + Notation(kRemoteModeTail); }

void WrapCommandFrame(BinaryData& command) {
  BinaryData frame = Notation(kFrameHead);
  const int length = command.GetLength() + 1;
  frame.GetData()[1] = static_cast<BinaryData::BYTE>((length >> 8) & 0xFF);
  frame.GetData()[2] = static_cast<BinaryData::BYTE>(length & 0xFF);
  command = frame + command;
}

void WrapForChannel(BinaryData& command, std::uint32_t typeCode) {
  if (typeCode == ChannelCommand) {
    WrapCommandFrame(command);
  } else if (typeCode != ChannelCommandRaw) {
    WrapRemoteMode(command);
  }
}

void UnwrapFromChannel(BinaryData& reply, std::uint32_t typeCode) {
  if (typeCode == ChannelCommand) {
    StripFrameHeader(reply);
  } else {
    StripLineHeader(reply);
  }
}

void StripFrameHeader(BinaryData& reply) { reply = reply.Mid(4); }

void StripLineHeader(BinaryData& reply) {
  const BinaryData lineEnd = Notation(kLineEnd);
  const int at = reply.Find(lineEnd);
  if (at >= 0) reply = reply.Mid(at + lineEnd.GetLength());
}
