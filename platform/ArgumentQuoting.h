// ArgumentQuoting: command lines for CreateProcess that the started program splits back into
// exactly the arguments meant, by CommandLineToArgvW's rules (those of the C runtime too).
#pragma once
#include <string>
#include <vector>

namespace platform {

// The argument as a command line writes it: bare when it holds no blank or quote, else quoted,
// with the backslashes before a quote and at the end doubled.
std::string QuoteArgument(const std::string& arg);

// program, quoted, then each argument as QuoteArgument writes it, separated by blanks.
std::string JoinCommandLine(const std::string& program, const std::vector<std::string>& args);

}  // namespace platform
