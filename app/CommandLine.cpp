// The command-line grammar: tokens, options and response files.
#include "app/CommandLine.h"

#include <utility>

#include "platform/Utf8.h"
#include "platform/Text.h"

namespace {

// Parsing consumes one string_view from the front: each round cuts off an option, then its value,
// and stores the value through references to the caller's strings. A response file feeds its first
// line back into the same loop one nesting level deeper, so its options take effect at the point
// where it is named. Values stored before a failure stay stored.
constexpr std::string_view kOptionEnd = " \t\r\n\"";
constexpr std::string_view kValueEnd = " \t\r\n";

// Leaves the stop character at the front of rest; with no stop character, takes everything.
std::string_view TakeUntilAny(std::string_view& rest, std::string_view stops) {
  size_t n = rest.find_first_of(stops);
  if (n == std::string_view::npos) n = rest.size();
  std::string_view taken = rest.substr(0, n);
  rest.remove_prefix(n);
  return taken;
}

// The value after an option: a quoted text (closing quote optional) or a plain word.
std::string_view TakeValue(std::string_view& rest) {
  // A quote inside a plain word is kept: ab"c d gives ab"c.
  if (rest.empty() || rest.front() != '"') return TakeUntilAny(rest, kValueEnd);
  rest.remove_prefix(1);
  size_t close = rest.find('"');
  if (close == std::string_view::npos) close = rest.size();
  std::string_view value = rest.substr(0, close);
  // Skips the closing quote only if there is one, since remove_prefix must not pass the end.
  rest.remove_prefix(close < rest.size() ? close + 1 : close);
  return value;
}

}  // namespace

CommandLine::CommandLine(std::string& printer, std::string& port, std::string& model, ResponseFileOpener opener)
    : m_strPrinter(printer), m_strPort(port), m_strModel(model), m_opener(std::move(opener)) {}

bool CommandLine::Parse(std::string_view text) { return Parse(text, 0); }

bool CommandLine::Parse(std::string_view text, int nesting) {
  std::string_view rest = text;
  bool ok = true;
  for (;;) {
    rest = text::TrimLeft(rest);
    if (rest.empty() || !ok) return ok;
    // A quote also ends the option, so /P"A B" needs no blank between, while /PA is one unknown
    // option.
    std::string_view option = TakeUntilAny(rest, kOptionEnd);
    rest = text::TrimLeft(rest);
    std::string value(TakeValue(rest));
    if (utf8::EqualNoCase(option, "/P")) {
      m_strPrinter = value;
    } else if (utf8::EqualNoCase(option, "/O")) {
      m_strPort = value;
    } else if (utf8::EqualNoCase(option, "/M")) {
      m_strModel = value;
    } else if (utf8::EqualNoCase(option, "/F")) {
      if (!ReadResponseFile(value, nesting)) ok = false;
    } else {
      ok = false;
    }
  }
}

bool CommandLine::ReadResponseFile(const std::string& name, int nesting) {
  // The command line is level 0, so levels 0 to 7 may open a file and level 8 may not.
  if (nesting >= kMaxResponseNesting || !m_opener) return false;
  std::unique_ptr<ResponseFile> file = m_opener(name);
  if (!file) return false;
  std::string line;
  bool ok = false;
  switch (file->FirstLine(line)) {
    case ResponseFile::Read::Line:
      ok = Parse(line, nesting + 1);
      break;
    case ResponseFile::Read::Empty:
    case ResponseFile::Read::Error:
      break;
  }
  // A file that stays behind would be read again by the next start: refuse rather than run
  // with options that may be stale.
  if (!file->CloseAndDelete()) ok = false;
  return ok;
}

std::string_view ArgumentText(std::string_view commandLine) {
  std::string_view rest = commandLine;
  // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and count
  // as blanks.
  auto isBlankOrControl = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  if (!rest.empty() && rest.front() == '"') {
    size_t close = rest.find('"', 1);
    // The search starts at 1 to pass the opening quote; "C:\a b\x.exe" /P X leaves /P X.
    rest.remove_prefix(close == std::string_view::npos ? rest.size() : close + 1);
  } else {
    while (!rest.empty() && !isBlankOrControl(rest.front())) rest.remove_prefix(1);
  }
  while (!rest.empty() && isBlankOrControl(rest.front())) rest.remove_prefix(1);
  return rest;
}
