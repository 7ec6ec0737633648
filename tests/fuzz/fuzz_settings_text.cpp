// Fuzz target: the command-line grammar (with response files from the input) and the profile
// text rules never crash or hang, whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "settings/ProfileText.h"

namespace {

// Every response file holds the same input, so "/F" nests until the bound.
class InputFile : public ResponseFile {
 public:
  // Holds a reference, not a copy, so the string must outlive the parse; the fuzz entry point owns
  // it until it returns.
  explicit InputFile(const std::string& text) : text_(text) {}
  // Without a newline, find gives npos and substr takes the whole text. The file keeps no read
  // position, so a second call gives the same line.
  Read FirstLine(std::string& line) override {
    if (text_.empty()) return Read::Empty;
    line = text_.substr(0, text_.find('\n'));
    return Read::Line;
  }
  bool CloseAndDelete() override { return true; }

 private:
  const std::string& text_;
};

class InputLines : public profile_text::LineSource {
 public:
  // Splits at '\n' and drops it: "a\n\nb" gives "a", "" and "b", while the newline ending "a\n"
  // adds no empty line after it.
  explicit InputLines(const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      lines_.push_back(text.substr(start, end - start));
      start = end + 1;
    }
  }
  Read ReadLine(std::string& line) override {
    if (next_ >= lines_.size()) return Read::End;
    line = lines_[next_++];
    return Read::Line;
  }
  // Positions are line indexes, not byte offsets; Seek takes them back in the same unit.
  bool Tell(std::int64_t& position) override {
    position = static_cast<std::int64_t>(next_);
    return true;
  }
  // An index at or past the last line makes the next ReadLine return End.
  bool Seek(std::int64_t position) override {
    next_ = static_cast<size_t>(position);
    return true;
  }

 private:
  std::vector<std::string> lines_;
  size_t next_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  std::string printer, port, model;
  // The opener ignores the name it is given, so any file named after /F opens.
  CommandLine grammar(printer, port, model, [&text](const std::string&) { return std::make_unique<InputFile>(text); });
  grammar.Parse(text);
  ArgumentText(text);

  InputLines lines(text);
  std::int64_t start = 0;
  // Uses the model the grammar read from the same bytes, or "M" when it read none.
  std::string section = model.empty() ? "M" : model;
  if (profile_text::FindSection(lines, section, start) == profile_text::Lookup::Found) {
    std::string value;
    for (const char* key : {"SlipMax", "Preset1", ""}) {
      if (profile_text::FindKey(lines, start, key, value) == profile_text::Lookup::Found) {
        profile_text::ParseNumber(value);
        profile_text::ParseText(value);
      }
    }
  }
  // Runs on the whole input too, so both parsers are reached even when no section or key is found.
  profile_text::ParseNumber(text);
  profile_text::ParseText(text);
  return 0;
}
