// PrinterClaimName: the machine-wide name of the object that marks a printer as taken.
#include "app/PrinterClaimName.h"

#include <cstdint>

namespace {

// FNV-1a, 64 bits: small, stable across builds and architectures.
constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325ull;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ull;

std::uint64_t Mix(std::uint64_t hash, unsigned char byte) { return (hash ^ byte) * kFnvPrime; }

}  // namespace

std::string PrinterClaimName(std::string_view baseName, std::string_view tableName, mbcs::LeadByteRule isLead) {
  std::uint64_t hash = kFnvOffset;
  for (size_t i = 0; i < tableName.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(tableName[i]);
    if (isLead(c) && i + 1 < tableName.size()) {
      hash = Mix(Mix(hash, c), static_cast<unsigned char>(tableName[++i]));
    } else {
      hash = Mix(hash, c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c);
    }
  }
  static const char kDigits[] = "0123456789abcdef";
  std::string name = "Global\\" + std::string(baseName) + "_Printer_";
  for (int shift = 60; shift >= 0; shift -= 4) name += kDigits[(hash >> shift) & 0xF];
  return name;
}
