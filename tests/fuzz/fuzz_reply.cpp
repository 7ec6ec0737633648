// Fuzzes reply parsing: any reply, after any header stripping, gives a record whose fields read
// within bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "printer/BinaryData.h"
#include "printer/SlipMemory.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// True when text is UTF-8 made of whole characters of one to three bytes, as text read from
// code page 932 is.
bool IsWholeUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const size_t length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

void CheckFields(const SlipMemory& slip) {
  const BinaryData& record = slip.GetRecord();
  const int length = record.GetLength();
  for (int offset = -1; offset <= length + 1 && offset < 64; ++offset) {
    const int byte = slip.GetByte(offset);
    Check(offset >= 0 && offset < length ? byte == record.GetData()[offset] : byte == -1);
    const int word = slip.GetWord(offset);
    Check(offset >= 0 && offset + 2 <= length ? word >= 0 && word <= 0xFFFF : word == -1);
  }
  // The 20-byte name field read as code page 932: at most three UTF-8 bytes per byte.
  const std::string name = slip.GetName();
  Check(name.size() <= size_t{3} * 20);
  Check(IsWholeUtf8(name));
  Check(name.find('\0') == std::string::npos);
  if (length < 21) Check(name.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the channel's header handling and the preset number.
  const uint8_t mode = data[0];
  BinaryData reply(data + 1, static_cast<int>(size - 1));
  if (mode & 1) StripFrameHeader(reply);
  if (mode & 2) StripLineHeader(reply);
  Check(reply.GetLength() <= static_cast<int>(size - 1));

  SlipMemory slip(mode);
  slip.SetReply(reply);
  // The payload lies inside the reply, and the notation never grows.
  Check(slip.GetRecord().GetLength() <= (reply.GetLength() > 1 ? reply.GetLength() : 1));
  if (reply.Find(BinaryData(std::string("\"CM:\""))) < 0) {
    Check(slip.GetRecord() == BinaryData(1));
  }
  CheckFields(slip);
  // Commands stay well formed whatever the record became.
  Check(slip.RequestCommand().GetLength() == 6);
  Check(slip.SelectCommand().GetLength() == 10);
  return 0;
}
