// WireFrame: one message of the link between the channel library and the printer emulator.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// A frame is a kind byte, the payload length (4 bytes, little-endian) and the payload.
//   library -> emulator: List (printer name), Open (type code, 4 bytes LE, then printer name),
//                        Data (the bytes of one ZQSend)
//   emulator -> library: List (the channel records), Open (empty: accepted), Accepted (empty: the
//                        data of a Data frame arrived), Reply (one reply), Refused (a reason text)
struct WireFrame {
  enum Kind : char {
    List = 'L',
    Open = 'O',
    Data = 'D',
    Accepted = 'A',
    Reply = 'R',
    Refused = 'E',
  };
  static constexpr std::size_t kHeaderSize = 5;
  // Larger frames are malformed: no reply or command of this printer comes near it.
  static constexpr std::size_t kMaxPayload = 1 << 20;

  char kind = Data;
  std::string payload;

  std::string Encode() const;

  static bool IsKnownKind(char kind);
  static std::string Uint32(std::uint32_t value);
  // The 4 bytes at offset as a little-endian number; the caller checks that they are there.
  static std::uint32_t ReadUint32(const std::string& bytes, std::size_t offset);
};
