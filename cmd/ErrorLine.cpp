// ErrorLine: the form of the console program's lines on standard error, which a fleet reads back
// from its children.
#include "cmd/ErrorLine.h"

std::string CmdErrorLine(std::string_view what) { return std::string(kCmdProgram) + ": " + std::string(what); }

std::string PrinterErrorLine(std::string_view printer, std::string_view what) {
  return CmdErrorLine("printer \"" + std::string(printer) + "\": " + std::string(what));
}

std::string PrinterErrorWhat(std::string_view line, std::string_view printer) {
  const std::string prefix = PrinterErrorLine(printer, "");
  return std::string(line.substr(line.rfind(prefix, 0) == 0 ? prefix.size() : 0));
}
