// PrinterMap: finding and reading the mapping file.
#include "zqapi/PrinterMap.h"

#include <windows.h>

#include <fstream>
#include <sstream>

#include "platform/Mbcs.h"

namespace {

std::string Trim(const std::string& s) {
  // The carriage return is included because Load reads in binary mode and getline removes only the
  // line feed.
  auto first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return std::string();
  auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

// 1..65535, digits only; 0 for anything else.
int ParsePort(const std::string& text) {
  // At most five digits keeps stoi within range, 99999 at the most; the check below then turns
  // 70000 into 0.
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
  int port = std::stoi(text);
  return port <= 65535 ? port : 0;
}

std::string ThisModulePath() {
  HMODULE self = nullptr;
  // The address of this very function identifies the module that contains it, which need not be
  // the program's executable. The reference count is left alone, so there is nothing to release.
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCSTR>(&ThisModulePath), &self))
    return std::string();
  std::string path(MAX_PATH, '\0');
  for (;;) {
    DWORD n = GetModuleFileNameA(self, &path[0], static_cast<DWORD>(path.size()));
    if (n == 0) return std::string();
    // A result equal to the buffer size means the path was cut off. The buffer then doubles from
    // 260 up to 33280, after which the function gives up with an empty string.
    if (n < path.size()) return path.substr(0, n);
    if (path.size() >= 32768) return std::string();
    path.resize(path.size() * 2);
  }
}

}  // namespace

std::string PrinterMap::FilePath() {
  char value[MAX_PATH * 4];
  DWORD n = GetEnvironmentVariableA(kFileVariable, value, sizeof value);
  if (n >= sizeof value) return std::string();  // no such path: the variable still rules out the default
  // A length of 0, for a variable that is unset or empty, falls through to the file beside this
  // module.
  if (n > 0) return std::string(value, n);
  std::string module = ThisModulePath();
  // The folder ends at the last backslash; a trail byte of a double-byte character can be 0x5C.
  std::string::size_type end = std::string::npos;
  // The scan runs forwards, since a byte can be told from a trail byte only by knowing where the
  // characters before it began.
  for (std::size_t i = 0; i < module.size(); ++i) {
    if (mbcs::IsLeadByte(static_cast<unsigned char>(module[i]))) {
      ++i;
    } else if (module[i] == '\\' || module[i] == '/') {
      end = i;
    }
  }
  if (end == std::string::npos) return std::string();
  return module.substr(0, end + 1) + "ZQAPI.ini";
}

PrinterMap PrinterMap::Load(const std::string& path) {
  if (path.empty()) return PrinterMap();
  std::ifstream file(path, std::ios::binary);
  if (!file) return PrinterMap();
  std::ostringstream text;
  text << file.rdbuf();
  return Parse(text.str());
}

PrinterMap PrinterMap::Parse(const std::string& text) {
  PrinterMap map;
  bool inPrinters = false;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      // Any other section header switches reading off again, and a repeated [Printers] section
      // adds to the same map.
      inPrinters = mbcs::EqualNoCase(line, "[Printers]");
      continue;
    }
    // Splitting at the last equals sign lets a name contain one: "A=B=9100" gives the name "A=B"
    // and port 9100.
    auto equals = line.rfind('=');
    if (!inPrinters || equals == std::string::npos) continue;
    std::string name = Trim(line.substr(0, equals));
    int port = ParsePort(Trim(line.substr(equals + 1)));
    if (!name.empty() && port != 0) map.entries_.emplace_back(name, port);
  }
  return map;
}

int PrinterMap::PortOf(const std::string& printer) const {
  for (const auto& entry : entries_) {
    // The first entry wins when a name occurs twice. Parse stores no port 0, so 0 can stand for an
    // unlisted printer.
    if (mbcs::EqualNoCase(entry.first, printer)) return entry.second;
  }
  return 0;
}
