// WireFrame: encoding of one frame and its little-endian numbers.
#include "zqapi/WireFrame.h"

bool WireFrame::IsKnownKind(char kind) {
  switch (kind) {
    case List: case Open: case Data: case Accepted: case Reply: case Refused:
      return true;
    default:
      return false;
  }
}

std::string WireFrame::Uint32(std::uint32_t value) {
  std::string bytes(4, '\0');
  // Shifting gives the same byte order on every host: 300 becomes 2C 01 00 00.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

std::uint32_t WireFrame::ReadUint32(const std::string& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  // Works from the highest byte down; without the unsigned cast, a byte of 0x80 or more could
  // sign-extend and overwrite the bits already gathered.
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
  return value;
}

std::string WireFrame::Encode() const {
  std::string bytes(1, kind);
  bytes += Uint32(static_cast<std::uint32_t>(payload.size()));
  bytes += payload;
  return bytes;
}
