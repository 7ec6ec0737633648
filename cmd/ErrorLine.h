// ErrorLine: the form of the console program's lines on standard error, which a fleet reads back
// from its children.
#pragma once
#include <string>
#include <string_view>

// The program's name, as its lines on standard error begin with it.
constexpr const char* kCmdProgram = "TrellumCmd";

// A line on standard error without its line end: "TrellumCmd: what".
std::string CmdErrorLine(std::string_view what);
// A single run's line about its printer without its line end: TrellumCmd: printer "NAME": what.
std::string PrinterErrorLine(std::string_view printer, std::string_view what);
// What a line that PrinterErrorLine wrote for printer says after the printer's name; any other
// line as it stands.
std::string PrinterErrorWhat(std::string_view line, std::string_view printer);
