// The console program's output of preset rows: an aligned table, CSV and JSON, all in UTF-8.
#include "cmd/PresetOutput.h"

#include <algorithm>

#include "platform/Utf8.h"

namespace {

// Renders preset rows as an aligned table, CSV or JSON, and measures and escapes the texts for
// them. Width counting, JSON strings and CSV fields all decode through NextCodePoint, so they
// agree on what one character is and how malformed bytes count. The table needs a first pass over
// the rows for its column widths, while CSV and JSON are written row by row. A negative paper path
// code becomes an empty CSV field or a JSON null.
constexpr const char* kLineEnd = "\r\n";
constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 character at text[i], advancing i; malformed bytes give U+FFFD, one byte
// at a time.
char32_t NextCodePoint(std::string_view text, size_t& i) {
  char32_t code = 0;
  return utf8::Next(text, i, code) ? code : kReplacement;
}

// The ranges include both ends. Half-width katakana (U+FF61 to U+FF9F) falls in the gap between
// the two 0xFF ranges and so stays one column wide.
bool IsWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
         (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

}  // namespace

std::string PadRight(const std::string& text, size_t width) {
  const size_t used = DisplayWidth(text);
  // The comparison comes before the subtraction because both values are unsigned: a text wider
  // than the column would otherwise ask for a huge run of spaces.
  return used >= width ? text : text + std::string(width - used, ' ');
}

std::string PadLeft(const std::string& text, size_t width) {
  const size_t used = DisplayWidth(text);
  return used >= width ? text : std::string(width - used, ' ') + text;
}

// Only spaces are removed, so this must run before the line end is added, as FormatTable does.
std::string TrimTrailingBlanks(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

size_t DisplayWidth(std::string_view utf8) {
  size_t width = 0;
  // The loop header has no step because NextCodePoint advances i by the bytes it read. Two ASCII
  // letters and one Chinese character give 1 + 1 + 2 = 4 columns from 5 bytes.
  for (size_t i = 0; i < utf8.size();) width += IsWide(NextCodePoint(utf8, i)) ? 2 : 1;
  return width;
}

std::string JsonString(std::string_view utf8) {
  static const char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (size_t i = 0; i < utf8.size();) {
    const char32_t c = NextCodePoint(utf8, i);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          // Other characters stay as UTF-8 rather than being escaped; a malformed byte arrives
          // here already as U+FFFD.
          utf8::Append(out, c);
        }
    }
  }
  out += '"';
  return out;
}

std::string ValidUtf8(std::string_view text) {
  std::string out;
  // A malformed byte grows to the three bytes of U+FFFD, so the result can be longer than the
  // text.
  for (size_t i = 0; i < text.size();) utf8::Append(out, NextCodePoint(text, i));
  return out;
}

std::string CsvField(std::string_view text) {
  // Cleaning comes first, so the tests below see exactly what is written. They may work byte by
  // byte, since no byte of a multi-byte UTF-8 character equals an ASCII one.
  std::string valid = ValidUtf8(text);
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  // A leading '#' would make the report's first column a comment line to a reader.
  const bool quote = valid.find_first_of(",\"\r\n") != std::string::npos ||
                     (!valid.empty() && (blank(valid.front()) || blank(valid.back()) || valid.front() == '#'));
  if (!quote) return valid;
  std::string out = "\"";
  for (char c : valid) {
    // Each inner quote is written twice: A "b" becomes "A ""b""".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string FormatTable(const std::vector<OutputRow>& rows) {
  const std::string headers[] = {"No.", "State", "Name", "Paper feed path"};
  // The last column needs no width, as nothing follows it.
  size_t widths[3] = {DisplayWidth(headers[0]), DisplayWidth(headers[1]), DisplayWidth(headers[2])};
  for (const OutputRow& row : rows) {
    widths[0] = std::max(widths[0], DisplayWidth(std::to_string(row.number)));
    widths[1] = std::max(widths[1], DisplayWidth(row.state));
    widths[2] = std::max(widths[2], DisplayWidth(row.text));
  }
  // The widths are captured by reference and must be final before the first call, so the loop
  // above has to finish first. Trimming matters for rows without a paper path, which would end in
  // padding.
  auto line = [&](const std::string& number, const std::string& state, const std::string& name,
                  const std::string& path) {
    return TrimTrailingBlanks(PadLeft(number, widths[0]) + "  " + PadRight(state, widths[1]) + "  " +
                              PadRight(name, widths[2]) + "  " + path) +
           kLineEnd;
  };
  std::string out = line(headers[0], headers[1], headers[2], headers[3]);
  for (const OutputRow& row : rows) out += line(std::to_string(row.number), row.state, row.text, row.paperPath);
  return out;
}

std::string FormatCsv(const std::vector<OutputRow>& rows) {
  std::string out = std::string("number,state,name,paperPathCode,paperPath") + kLineEnd;
  for (const OutputRow& row : rows) {
    // The state goes out without CsvField, which relies on it being one of the plain words listed
    // at OutputRow, none of which needs quotes.
    out += std::to_string(row.number) + "," + row.state + "," + CsvField(row.name) + "," +
           (row.paperPathCode < 0 ? std::string() : std::to_string(row.paperPathCode)) + "," + CsvField(row.paperPath) +
           kLineEnd;
  }
  return out;
}

std::string FormatJsonObject(const OutputRow& row) {
  return "{\"number\": " + std::to_string(row.number) + ", \"name\": " + JsonString(row.name) +
         ", \"state\": " + JsonString(row.state) +
         ", \"paperPathCode\": " + (row.paperPathCode < 0 ? std::string("null") : std::to_string(row.paperPathCode)) +
         ", \"paperPath\": " + JsonString(row.paperPath) + "}";
}

std::string FormatJson(const std::vector<OutputRow>& rows) {
  if (rows.empty()) return std::string("[]") + kLineEnd;
  std::string out = std::string("[") + kLineEnd;
  for (size_t i = 0; i < rows.size(); ++i) {
    // JSON allows no comma after the last element, so only the rows before it get one.
    out += "  " + FormatJsonObject(rows[i]) + (i + 1 < rows.size() ? "," : "") + kLineEnd;
  }
  out += std::string("]") + kLineEnd;
  return out;
}
