// Fuzzes the console program's command line and its output texts: any argument text splits and
// parses without fault, and any name gives valid JSON strings and CSV fields in valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cmd/CmdArguments.h"
#include "cmd/PresetOutput.h"
#include "platform/Utf8.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// Valid UTF-8 without raw control characters, quotes only escaped, inside one pair of quotes.
void CheckJsonString(const std::string& json) {
  Check(json.size() >= 2 && json.front() == '"' && json.back() == '"');
  for (size_t i = 1; i + 1 < json.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(json[i]);
    Check(c >= 0x20 && c != 0x7F);
    if (c == '\\') {
      ++i;
      Check(i + 1 < json.size());
      continue;
    }
    Check(c != '"');
    if (c >= 0x80) {
      const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
      Check(c >= 0xC2 && c <= 0xF4);
      for (int k = 1; k < length; ++k) Check((static_cast<unsigned char>(json[i + k]) & 0xC0) == 0x80);
      i += length - 1;
    }
  }
}

// A quoted field reads back as the text: quotes doubled inside, nothing after the closing one.
void CheckCsvField(const std::string& text, const std::string& field) {
  if (field == text) return;
  Check(field.size() >= 2 && field.front() == '"' && field.back() == '"');
  std::string back;
  for (size_t i = 1; i + 1 < field.size(); ++i) {
    back += field[i];
    if (field[i] == '"') {
      Check(field[i + 1] == '"');
      ++i;
    }
  }
  Check(back == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> args = SplitArguments(text);
  size_t total = 0;
  for (const std::string& arg : args) total += arg.size();
  Check(total <= text.size());

  CmdArguments parsed;
  std::string error;
  if (ParseCmdArguments(args, parsed, error)) {
    Check(parsed.verb == CmdVerb::Help || (!parsed.printer.empty() && !parsed.model.empty()));
    Check(parsed.verb != CmdVerb::Select || (parsed.number >= 0 && parsed.number <= 255));
  } else {
    Check(!error.empty());
  }

  CheckJsonString(JsonString(text));
  CheckCsvField(ValidUtf8(text), CsvField(text));
  // One idea of valid UTF-8: what the inventory accepts is what the output keeps as it is.
  const std::string valid = ValidUtf8(text);
  Check(utf8::IsValid(text) == (valid == text));
  Check(utf8::IsValid(valid));
  Check(DisplayWidth(text) <= 2 * text.size());
  return 0;
}
