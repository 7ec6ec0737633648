// EmulatorOptions: parsing and --help.
#include "emulator/EmulatorOptions.h"

#include "emulator/Faults.h"
#include "emulator/TextNumber.h"

// Turns the command line into options, reading from left to right and stopping at the first error.
// Options that take a value fetch it through two local helpers that move the loop's index. Fault
// texts are checked during parsing but stored as text, to be applied to each printer later. The
// help text takes its list of faults from Faults::Help and indents each line as it copies it, so
// that list is kept in one place.
std::string EmulatorOptions::Usage() {
  std::string faults;
  for (char c : std::string(Faults::Help())) {
    if (faults.empty() || faults.back() == '\n') faults += "    ";
    faults += c;
  }
  return std::string(
             "usage: emulator [OPTION]... PRINTER-FILE...\n"
             "Emulates forms printers behind the channel library ZQAPI.dll, on TCP at 127.0.0.1.\n"
             "Each PRINTER-FILE describes one printer (see docs/zqapi-and-emulator.md).\n"
             "\n"
             "  --port N            listen on port N (default 0: a free port)\n"
             "  --port-file FILE    write the port to FILE once listening (a test waits for it)\n"
             "  --ini FILE          write a ZQAPI.ini that maps every printer served to this emulator\n"
             "  --log-dir DIR       append the bytes received to DIR/printer<i>-<TYPE>.bin, per\n"
             "                      printer (i from 0, in the order given) and channel type (8 hex digits)\n"
             "  --state-dir DIR     keep each printer's current preset in DIR/printer<i>.state\n"
             "                      across restarts\n"
             "  --fault FAULT       a fault for every printer, may be repeated; FAULT is one of\n") +
         faults +
         "  --lifetime SECONDS  stop after SECONDS\n"
         "  --watch-stdin       stop when standard input closes\n"
         "  --help              show this text\n"
         "\n"
         "It also stops on SIGTERM and SIGINT. Exit status: 0 after a clean stop, 1 when it cannot\n"
         "listen or write its files, 2 for a bad command line or printer file.\n";
}

bool EmulatorOptions::Parse(const std::vector<std::string>& args, EmulatorOptions& options, std::string& error) {
  // Nothing from an earlier parse survives. After a failure the options hold whatever was read
  // before the error.
  options = EmulatorOptions();
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Moves i on to the value, so the loop does not read it again as an argument. arg still refers
    // to the option, which the messages name. The next argument is taken whatever it looks like:
    // after --ini, even --help is a file name.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = "option " + arg + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    auto number = [&](std::uint32_t max, int& out) {
      std::string text;
      std::uint32_t n = 0;
      if (!value(text)) return false;
      if (!TextNumber::Parse(text, max, n)) {
        error = "option " + arg + " needs a number from 0 to " + std::to_string(max) + ", not '" + text + "'";
        return false;
      }
      // The cast cannot overflow, as the largest maximum passed in is 604800.
      out = static_cast<int>(n);
      return true;
    };
    bool ok = true;
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--port") {
      ok = number(65535, options.port);
    } else if (arg == "--port-file") {
      ok = value(options.portFile);
    } else if (arg == "--ini") {
      ok = value(options.iniFile);
    } else if (arg == "--log-dir") {
      ok = value(options.logDir);
    } else if (arg == "--state-dir") {
      ok = value(options.stateDir);
    } else if (arg == "--lifetime") {
      // The bound is one week, 604800 seconds.
      ok = number(7 * 24 * 3600, options.lifetimeSeconds);
    } else if (arg == "--watch-stdin") {
      options.watchStdin = true;
    } else if (arg == "--fault") {
      std::string faultText;
      // A fresh object for each option serves only to test the text, so a bad fault stops the
      // parse here. Its settings are dropped.
      Faults check;
      ok = value(faultText);
      if (ok && !check.Set(faultText, error)) {
        error = "option --fault: " + error;
        ok = false;
      }
      if (ok) options.faults.push_back(faultText);
    } else if (arg.size() > 1 && arg[0] == '-') {
      error = "unknown option " + arg;
      ok = false;
    } else {
      options.printerFiles.push_back(arg);
    }
    if (!ok) return false;
  }
  // --help only lifts the need for a printer file; an unknown option before or after it still
  // fails.
  if (!options.help && options.printerFiles.empty()) {
    error = "no printer file given";
    return false;
  }
  return true;
}
