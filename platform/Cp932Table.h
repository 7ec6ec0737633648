// The code page 932 table (generated data); platform/Cp932.h reads it.
#pragma once
#include <cstdint>

namespace cp932 {

constexpr int kLeadCount = 60;    // lead bytes 0x81-0x9F and 0xE0-0xFC
constexpr int kTrailCount = 188;  // trail bytes 0x40-0x7E and 0x80-0xFC

// The code point of each single byte; 0 for the lead bytes and for 0x00.
extern const std::uint16_t kSingleByte[256];
// The code point of each lead and trail pair, a row per lead byte; 0 where the code page
// assigns none.
extern const std::uint16_t kDoubleByte[kLeadCount][kTrailCount];

}  // namespace cp932
