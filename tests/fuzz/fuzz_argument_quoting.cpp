// Fuzzes a child's command line: any arguments, joined into one command line
// and split back as the child splits its own, are the same arguments.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cmd/CmdArguments.h"
#include "platform/ArgumentQuoting.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The arguments: the input's pieces between NUL bytes (a command line holds
  // no NUL).
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args;
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find('\0', start), text.size());
    args.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  const std::string program = "C:\\Program Files\\Trellum\\TrellumCmd.exe";
  std::vector<std::string> expected = {program};
  expected.insert(expected.end(), args.begin(), args.end());
  if (SplitArguments(platform::JoinCommandLine(program, args)) != expected) std::abort();
  for (const std::string& arg : args) {
    if (SplitArguments(platform::QuoteArgument(arg)) != std::vector<std::string>{arg}) std::abort();
  }
  return 0;
}
