// ArgumentQuoting: free of Win32, so that the rules are tested natively.
#include "platform/ArgumentQuoting.h"

namespace platform {

std::string QuoteArgument(const std::string& arg) {
  const bool bare =
      !arg.empty() && arg.find_first_of(kCommandLineBlanks) == std::string::npos && arg.find('"') == std::string::npos;
  if (bare) return arg;
  std::string out = "\"";
  size_t slashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++slashes;
      continue;
    }
    // Backslashes count only before a quote: there each one is doubled, and the quote escaped.
    out.append(c == '"' ? slashes * 2 + 1 : slashes, '\\');
    slashes = 0;
    out += c;
  }
  // Before the closing quote, too.
  out.append(slashes * 2, '\\');
  return out + "\"";
}

std::string JoinCommandLine(const std::string& program, const std::vector<std::string>& args) {
  // The program's name ends at the next quote, whatever backslashes precede it: a path is
  // quoted plainly.
  std::string line = "\"" + program + "\"";
  for (const std::string& arg : args) line += " " + QuoteArgument(arg);
  return line;
}

}  // namespace platform
