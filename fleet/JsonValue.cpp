// JsonValue: the JSON a single run writes, read back by a fleet run and written into its report.
#include "fleet/JsonValue.h"

#include "cmd/PresetOutput.h"
#include "platform/Utf8.h"

namespace {

// Nesting deeper than this is no output of ours.
constexpr int kMaxDepth = 32;

// Recursive-descent reader over one text: each method works at m_pos, moves it past what it
// accepted and returns false to give up on the whole parse. Nothing rewinds after a failure, so a
// false result must be passed straight up. The text is only viewed and must outlive the reader.
class Reader {
 public:
  explicit Reader(std::string_view text) : m_text(text) {}

  // Leftover characters after the value are a failure, which also catches a token that merely
  // starts well, such as "nullx" or "01".
  bool ReadWhole(JsonValue& value) {
    if (!Read(value, 0)) return false;
    SkipBlanks();
    return m_pos == m_text.size();
  }

 private:
  void SkipBlanks() {
    while (m_pos < m_text.size() &&
           (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' || m_text[m_pos] == '\r' || m_text[m_pos] == '\n')) {
      ++m_pos;
    }
  }
  bool Take(char c) {
    SkipBlanks();
    if (m_pos < m_text.size() && m_text[m_pos] == c) {
      ++m_pos;
      return true;
    }
    return false;
  }
  // Compares without skipping blanks and moves only on a match, so alternatives can be tried in
  // turn.
  bool Word(std::string_view word) {
    if (m_text.substr(m_pos, word.size()) != word) return false;
    m_pos += word.size();
    return true;
  }

  // The outermost value has depth 0 and each array or object adds 1, so recursion, and with it
  // stack use, stays bounded whatever the input.
  bool Read(JsonValue& value, int depth) {
    if (depth > kMaxDepth) return false;
    SkipBlanks();
    if (m_pos >= m_text.size()) return false;
    const char c = m_text[m_pos];
    if (c == '{') return ReadObject(value, depth);
    if (c == '[') return ReadArray(value, depth);
    if (c == '"') {
      value.kind = JsonValue::Kind::String;
      return ReadString(value.text);
    }
    if (Word("null")) {
      value.kind = JsonValue::Kind::Null;
      return true;
    }
    if (Word("true") || Word("false")) {
      value.kind = JsonValue::Kind::Bool;
      value.boolean = c == 't';
      return true;
    }
    // Anything unrecognised ends up here too and fails for want of a digit.
    return ReadNumber(value);
  }

  // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?: written back as read, so only a JSON number.
  bool ReadNumber(JsonValue& value) {
    const size_t start = m_pos;
    Skip("-");
    // A leading zero stands alone: "01" stops after the 0, and the caller then fails on the 1.
    if (!Skip("0") && !Digits()) return false;
    if (Skip(".") && !Digits()) return false;
    if (Skip("e") || Skip("E")) {
      if (!Skip("+")) Skip("-");
      if (!Digits()) return false;
    }
    value.kind = JsonValue::Kind::Number;
    value.text = std::string(m_text.substr(start, m_pos - start));
    return true;
  }
  bool Skip(const char* c) {
    if (m_pos >= m_text.size() || m_text[m_pos] != *c) return false;
    ++m_pos;
    return true;
  }
  bool Digits() {
    const size_t start = m_pos;
    while (m_pos < m_text.size() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9') ++m_pos;
    return m_pos > start;
  }

  // Needs exactly four digits, in either case: "00e9" gives 0xE9.
  bool ReadHex4(unsigned& code) {
    if (m_pos + 4 > m_text.size()) return false;
    code = 0;
    for (int i = 0; i < 4; ++i) {
      const char h = m_text[m_pos++];
      const int digit = h >= '0' && h <= '9'   ? h - '0'
                        : h >= 'a' && h <= 'f' ? h - 'a' + 10
                        : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                               : -1;
      if (digit < 0) return false;
      code = code * 16 + static_cast<unsigned>(digit);
    }
    return true;
  }

  bool ReadEscape(std::string& out) {
    if (m_pos >= m_text.size()) return false;
    const char e = m_text[m_pos++];
    switch (e) {
      case '"':
      case '\\':
      case '/':
        out += e;
        return true;
      case 'b':
        out += '\b';
        return true;
      case 'f':
        out += '\f';
        return true;
      case 'n':
        out += '\n';
        return true;
      case 'r':
        out += '\r';
        return true;
      case 't':
        out += '\t';
        return true;
      case 'u': {
        unsigned code = 0;
        if (!ReadHex4(code)) return false;
        if (code >= 0xD800 && code < 0xDC00 && Word("\\u")) {
          unsigned low = 0;
          if (!ReadHex4(low)) return false;
          code = (low >= 0xDC00 && low < 0xE000) ? 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00) : 0xFFFD;
        } else if (code >= 0xD800 && code < 0xE000) {
          // Half a pair on its own is no character and has no UTF-8 form, so U+FFFD stands in.
          code = 0xFFFD;
        }
        utf8::Append(out, static_cast<char32_t>(code));
        return true;
      }
      default:
        return false;
    }
  }

  // Expects m_pos on the opening quote. Going byte by byte is enough for UTF-8, as no byte of a
  // multibyte character equals a quote or a backslash.
  bool ReadString(std::string& out) {
    ++m_pos;  // the opening quote
    out.clear();
    while (m_pos < m_text.size()) {
      const char c = m_text[m_pos++];
      if (c == '"') return true;
      if (c == '\\') {
        if (!ReadEscape(out)) return false;
      } else {
        out += c;
      }
    }
    return false;
  }

  bool ReadArray(JsonValue& value, int depth) {
    ++m_pos;
    value.kind = JsonValue::Kind::Array;
    // The empty array is settled before the loop, which demands a value after every comma: "[1,]"
    // therefore fails.
    if (Take(']')) return true;
    do {
      value.items.emplace_back();
      if (!Read(value.items.back(), depth + 1)) return false;
    } while (Take(','));
    return Take(']');
  }

  bool ReadObject(JsonValue& value, int depth) {
    ++m_pos;
    value.kind = JsonValue::Kind::Object;
    if (Take('}')) return true;
    do {
      SkipBlanks();
      std::string name;
      if (m_pos >= m_text.size() || m_text[m_pos] != '"' || !ReadString(name) || !Take(':')) return false;
      // Appended without looking for an equal name, so duplicates are all kept and written back in
      // order.
      value.members.emplace_back(std::move(name), JsonValue());
      if (!Read(value.members.back().second, depth + 1)) return false;
    } while (Take(','));
    return Take('}');
  }

  std::string_view m_text;
  size_t m_pos = 0;
};

}  // namespace

// The first of several equal names wins. The pointer is into members and holds only until that
// vector changes.
const JsonValue* JsonValue::Find(std::string_view name) const {
  for (const auto& member : members) {
    if (member.first == name) return &member.second;
  }
  return nullptr;
}

// An absent member and an empty string look the same here; Find tells them apart.
std::string JsonValue::TextOf(std::string_view name) const {
  const JsonValue* member = Find(name);
  if (!member || (member->kind != Kind::String && member->kind != Kind::Number)) return std::string();
  return member->text;
}

bool ParseJson(std::string_view text, JsonValue& value) {
  // Reading appends to items and members, so old contents must go first. After a failure value may
  // hold the part already read.
  value = JsonValue();
  return Reader(text).ReadWhole(value);
}

std::string WriteJson(const JsonValue& value) {
  switch (value.kind) {
    case JsonValue::Kind::Null:
      return "null";
    case JsonValue::Kind::Bool:
      return value.boolean ? "true" : "false";
    case JsonValue::Kind::Number:
      // The text goes out unquoted and unchecked, so "1.50" keeps its final zero; a number built
      // by hand must already be valid JSON.
      return value.text;
    case JsonValue::Kind::String:
      return JsonString(value.text);
    case JsonValue::Kind::Array: {
      std::string out = "[";
      for (size_t i = 0; i < value.items.size(); ++i) out += (i ? ", " : "") + WriteJson(value.items[i]);
      return out + "]";
    }
    case JsonValue::Kind::Object: {
      std::string out = "{";
      for (size_t i = 0; i < value.members.size(); ++i) {
        // Names are escaped like string values; the result looks like {"a": [1, 2], "b": null}.
        out += (i ? ", " : "") + JsonString(value.members[i].first) + ": " + WriteJson(value.members[i].second);
      }
      return out + "}";
    }
  }
  return "null";
}
