// The profile file format: line kinds, entries, continuation, values, section and key search.
#include "settings/ProfileText.h"

#include "platform/Cp932.h"
#include "platform/Mbcs.h"
#include "platform/Utf8.h"
#include "platform/Text.h"

namespace profile_text {

// The first byte after the white space decides alone: a lone "[" is already a header and so ends a
// section, and whatever is not blank, header or comment is an entry, even without "=".
LineKind Classify(std::string_view line) {
  line = text::TrimLeft(line);
  if (line.empty()) return LineKind::Blank;
  if (line.front() == '[') return LineKind::Header;
  if (line.front() == ';') return LineKind::Comment;
  return LineKind::Entry;
}

bool IsSectionHeader(std::string_view line, std::string_view model) {
  // The closing bracket is part of the prefix, so model "ZQ1" does not match "[ZQ10]"; text after
  // the bracket is ignored.
  std::string header = "[" + std::string(model) + "]";
  return utf8::StartsWithNoCase(cp932::ToUtf8(text::TrimLeft(line)), header);
}

// Leading white space stays in the key, so ReadEntry trims the line's left side first. A line "=5"
// gives an empty key, which makes FindKey stop.
Entry SplitEntry(std::string_view line) {
  size_t equals = line.find('=');
  if (equals == std::string_view::npos) return {std::string(text::TrimRight(line)), std::string()};
  return {std::string(text::TrimRight(line.substr(0, equals))), std::string(text::Trim(line.substr(equals + 1)))};
}

bool Continues(std::string_view value) { return !value.empty() && value.back() == '\\'; }

void AppendContinuation(std::string& value, std::string_view nextLine) {
  // The value must not be empty here, which Continues ensures. The backslash goes first, as only
  // then is the white space before it at the end: "ab \" and "  cd" join to "abcd", with no blank
  // between.
  value.pop_back();
  value.resize(text::TrimRight(value).size());
  value += text::Trim(nextLine);
}

namespace {

int DigitValue(char c, unsigned base) {
  int d = -1;
  if (c >= '0' && c <= '9')
    d = c - '0';
  else if (c >= 'a' && c <= 'f')
    d = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F')
    d = c - 'A' + 10;
  // A digit outside the base counts as no digit: "A" is 10 in base 16 but -1 in base 10, where it
  // ends the number.
  return d >= 0 && static_cast<unsigned>(d) < base ? d : -1;
}

// What a scanf integer conversion reads: blanks, an optional sign, the digits of the base.
// The magnitude is kept exactly, so that a number beyond 32 bits is seen as such.
struct Scanned {
  bool negative = false;
  std::uint64_t magnitude = 0;
  bool tooLarge = false;
};

std::optional<Scanned> Scan(std::string_view s, unsigned base) {
  s = text::TrimLeft(s);
  Scanned result;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    result.negative = s.front() == '-';
    s.remove_prefix(1);
  }
  size_t i = 0;
  for (; i < s.size(); ++i) {
    int d = DigitValue(s[i], base);
    if (d < 0) break;
    result.magnitude = result.magnitude * base + static_cast<unsigned>(d);
    // Later digits are still consumed after the cap; even in base 16 the next step stays far below
    // 64 bits.
    if (result.magnitude > 0xFFFFFFFFull) {
      result.tooLarge = true;
      result.magnitude = 0xFFFFFFFFull + 1;  // stays above every limit, never wraps
    }
  }
  // No digit was taken, as in "" or "+"; "12mm" stops at i = 2 and gives 12.
  if (i == 0) return std::nullopt;
  return result;
}

// An unsigned conversion of 32 bits; a minus sign negates modulo 2^32, as strtoul does.
std::optional<std::int32_t> Unsigned32(const Scanned& s) {
  if (s.tooLarge) return std::nullopt;
  std::uint32_t v = static_cast<std::uint32_t>(s.magnitude);
  if (s.negative) v = 0u - v;
  return static_cast<std::int32_t>(v);
}

std::optional<std::int32_t> Signed32(const Scanned& s) {
  // The negative side reaches one further: "-2147483648" fits, "2147483648" would not. Negating in
  // 64 bits keeps that lowest value from overflowing.
  const std::uint64_t limit = s.negative ? 0x80000000ull : 0x7FFFFFFFull;
  if (s.tooLarge || s.magnitude > limit) return std::nullopt;
  std::int64_t v = static_cast<std::int64_t>(s.magnitude);
  return static_cast<std::int32_t>(s.negative ? -v : v);
}

}  // namespace

std::optional<std::int32_t> ParseNumber(std::string_view value) {
  // The prefix is tested first because a decimal scan of "0x1F" would stop at the "x" and give 0
  // instead of 31.
  if (mbcs::StartsWithNoCase(value, "0x")) {
    auto s = Scan(value.substr(2), 16);
    return s ? Unsigned32(*s) : std::nullopt;
  }
  // Negative decimals are held to the signed range, so "-4294967295" gives no value rather than
  // wrapping to 1.
  if (!value.empty() && value.front() == '-') {
    auto s = Scan(value, 10);
    return s ? Signed32(*s) : std::nullopt;
  }
  // Decimals without a minus may use all 32 bits and come back as the same bits signed:
  // "4294967295" gives -1.
  auto s = Scan(value, 10);
  return s ? Unsigned32(*s) : std::nullopt;
}

std::string ParseText(std::string_view value) {
  std::string result;
  // Pieces must touch: "ab""cd" gives abcd, but a blank between them ends the loop after ab. A
  // doubled quote is therefore no escape, and a piece without a closing quote runs to the end.
  while (!value.empty() && value.front() == '"') {
    value.remove_prefix(1);
    size_t close = value.find('"');
    if (close == std::string_view::npos) close = value.size();
    result.append(value.substr(0, close));
    value.remove_prefix(close < value.size() ? close + 1 : close);
  }
  return result;
}

Lookup FindSection(LineSource& source, std::string_view model, std::int64_t& start) {
  std::string line;
  for (;;) {
    switch (source.ReadLine(line)) {
      case LineSource::Read::End:
        return Lookup::NotFound;
      case LineSource::Read::Error:
        return Lookup::Failed;
      case LineSource::Read::Line:
        break;
    }
    // The position is taken after the header line was read, so FindKey can seek straight to the
    // section's first entry.
    if (IsSectionHeader(line, model)) return source.Tell(start) ? Lookup::Found : Lookup::Failed;
  }
}

namespace {

enum class Next { Entry, EndOfSection, Failed };

// Reads the next entry of the section, continuation lines included.
Next ReadEntry(LineSource& source, Entry& entry) {
  std::string line;
  for (;;) {
    switch (source.ReadLine(line)) {
      case LineSource::Read::End:
        return Next::EndOfSection;
      case LineSource::Read::Error:
        return Next::Failed;
      case LineSource::Read::Line:
        break;
    }
    LineKind kind = Classify(line);
    if (kind == LineKind::Header) return Next::EndOfSection;
    if (kind == LineKind::Entry) break;
  }
  entry = SplitEntry(text::TrimLeft(line));
  // Continuation lines are not classified: one starting with "[" or ";" is value text here, not a
  // header or comment. The joined value is tested again, so a chain can span several lines.
  while (Continues(entry.value)) {
    switch (source.ReadLine(line)) {
      case LineSource::Read::End:
        AppendContinuation(entry.value, {});  // the value ends here, without its backslash
        return Next::Entry;
      case LineSource::Read::Error:
        return Next::Failed;
      case LineSource::Read::Line:
        AppendContinuation(entry.value, line);
        break;
    }
  }
  return Next::Entry;
}

}  // namespace

Lookup FindKey(LineSource& source, std::int64_t start, std::string_view key, std::string& value) {
  // Seeking first makes each lookup independent of where the previous one left the source. The
  // caller's value changes only on Found.
  if (!source.Seek(start)) return Lookup::Failed;
  Entry entry;
  for (;;) {
    switch (ReadEntry(source, entry)) {
      case Next::EndOfSection:
        return Lookup::NotFound;
      case Next::Failed:
        return Lookup::Failed;
      case Next::Entry:
        break;
    }
    if (entry.key.empty()) return Lookup::NotFound;
    if (mbcs::EqualNoCase(entry.key, key)) {
      value = std::move(entry.value);
      return Lookup::Found;
    }
  }
}

}  // namespace profile_text
