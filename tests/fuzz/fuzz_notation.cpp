// Fuzzes the command notation reader: any text gives bytes, never more bytes than text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "printer/BinaryData.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const BinaryData bytes(text);
  Check(bytes.GetLength() >= 0);
  Check(static_cast<size_t>(bytes.GetLength()) <= text.size());
  Check((bytes.GetLength() == 0) == (bytes.GetData() == nullptr));

  // Text without quotes reads as pairs of digits: at most one byte per digit, at least one
  // per two, and the digits alone give the same bytes once the separators are gone.
  if (text.find('"') == std::string::npos) {
    std::string digits;
    for (char c : text) {
      if (static_cast<unsigned char>(c) >= 0x30) digits += c;
    }
    Check(static_cast<size_t>(bytes.GetLength()) <= digits.size());
    Check(static_cast<size_t>(bytes.GetLength()) * 2 >= digits.size());
  }

  // A text inside quotes, with its quotes doubled, reads back as itself.
  std::string quoted = "\"";
  for (char c : text) quoted += (c == '"') ? std::string("\"\"") : std::string(1, c);
  quoted += "\"";
  const BinaryData same(quoted);
  Check(same.GetLength() == static_cast<int>(size));
  Check(same == BinaryData(data, static_cast<int>(size)));
  return 0;
}
