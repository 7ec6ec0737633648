// The profile file format, and the section and key search over any source of lines.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace profile_text {

enum class LineKind { Blank, Header, Comment, Entry };

// The kind of a line, judged after its leading white space.
LineKind Classify(std::string_view line);

// True when the line (code page 932), leading white space removed, begins with "[model]" (model
// in UTF-8) in any case.
bool IsSectionHeader(std::string_view line, std::string_view model);

struct Entry {
  std::string key;
  std::string value;
};

// Splits an entry line at its first "=": key right-trimmed, value trimmed on both sides.
// A line without "=" is a key with an empty value.
Entry SplitEntry(std::string_view line);

// A value continues on the next line while its last byte is a backslash. The test is on the
// byte, so a double-byte character whose second byte is 0x5C continues too.
bool Continues(std::string_view value);

// Drops the value's last byte (the backslash) and the white space before it, then appends the
// next line trimmed on both sides.
void AppendContinuation(std::string& value, std::string_view nextLine);

// A number value: "0x"/"0X" and hexadecimal digits, "-" and decimal digits, or decimal digits
// with an optional "+". Digits are taken up to the first other character. No value when no
// digit can be taken or when the number does not fit in 32 bits.
std::optional<std::int32_t> ParseNumber(std::string_view value);

// A text value: double-quoted pieces written next to each other, joined without the quotes.
// A value that does not begin with a quote is the empty text.
std::string ParseText(std::string_view value);

// Where the profile's lines come from: the profile file, or a test's own lines.
class LineSource {
 public:
  enum class Read { Line, End, Error };

  virtual ~LineSource() = default;
  virtual Read ReadLine(std::string& line) = 0;
  // The position of the next line; false when it cannot be told.
  virtual bool Tell(std::int64_t& position) = 0;
  virtual bool Seek(std::int64_t position) = 0;
};

enum class Lookup { Found, NotFound, Failed };

// Reads from the source's current position up to the model's section header; start is then
// the position of the line after it. Failed: a read error or an untellable position.
Lookup FindSection(LineSource& source, std::string_view model, std::int64_t& start);

// Looks a key up in the section that begins at start: the first entry whose key matches in any
// case wins; the next section header, the end of the file or an entry with an empty key ends
// the search. Failed: the source could not be repositioned or a read failed.
Lookup FindKey(LineSource& source, std::int64_t start, std::string_view key, std::string& value);

}  // namespace profile_text
