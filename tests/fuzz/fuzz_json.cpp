// Fuzzes the JSON reader, which reads each child's output: any text reads
// without fault, and what it accepts is JSON: its numbers are JSON numbers, and
// written back it reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fleet/JsonValue.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool IsJsonNumber(const std::string& text) {
  size_t i = 0;
  const auto digits = [&] {
    const size_t start = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    return i > start;
  };
  if (i < text.size() && text[i] == '-') ++i;
  if (i < text.size() && text[i] == '0') {
    ++i;
  } else if (!digits()) {
    return false;
  }
  if (i < text.size() && text[i] == '.' && (++i, !digits())) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == text.size();
}

void CheckNumbers(const JsonValue& value) {
  if (value.kind == JsonValue::Kind::Number) Check(IsJsonNumber(value.text));
  for (const JsonValue& item : value.items) CheckNumbers(item);
  for (const auto& member : value.members) CheckNumbers(member.second);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  JsonValue value;
  if (!ParseJson(text, value)) return 0;
  CheckNumbers(value);
  const std::string written = WriteJson(value);
  JsonValue again;
  Check(ParseJson(written, again));
  Check(WriteJson(again) == written);
  return 0;
}
