// PrinterMap: which port on 127.0.0.1 serves which printer, read from the mapping file ZQAPI.ini.
#pragma once
#include <string>
#include <utility>
#include <vector>

// The mapping file is text in code page 932: a [Printers] section whose lines are
// "printer name=port". Lines starting with ';' are comments; the name ends at the line's last
// '='. Names are compared as the system compares them: case-insensitively, a double-byte
// character as one unit. The first matching line counts.
class PrinterMap {
 public:
  // The environment variable that names another mapping file (tests run several at once).
  static constexpr const char* kFileVariable = "ZQAPI_INI";

  // The file named by ZQAPI_INI when it is set, else ZQAPI.ini beside this library.
  static std::string FilePath();
  // The map in that file; a missing or unreadable file maps no printer.
  static PrinterMap Load(const std::string& path);
  static PrinterMap Parse(const std::string& text);

  // The port that serves the printer, or 0 when none does.
  int PortOf(const std::string& printer) const;

 private:
  std::vector<std::pair<std::string, int>> entries_;
};
