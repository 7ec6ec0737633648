// ArgumentQuoting: command lines for CreateProcess that the started program splits back into
// exactly the arguments meant, by CommandLineToArgvW's rules (those of the C runtime too).
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The characters that separate the arguments of a command line: the splitter splits on them
// and QuoteArgument quotes an argument holding one, so that the two always agree.
constexpr std::string_view kCommandLineBlanks = " \t\r\n";
inline bool IsCommandLineBlank(char c) { return c != '\0' && kCommandLineBlanks.find(c) != std::string_view::npos; }

// The argument as a command line writes it: bare when it is not empty and holds no blank or quote, else quoted,
// with the backslashes before a quote and at the end doubled.
std::string QuoteArgument(const std::string& arg);

// program, quoted, then each argument as QuoteArgument writes it, separated by blanks.
std::string JoinCommandLine(const std::string& program, const std::vector<std::string>& args);

}  // namespace platform
