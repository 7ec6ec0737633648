// The console program's command line: a verb, its options, and the usage text.
#pragma once
#include <string>
#include <string_view>
#include <vector>

enum class CmdVerb { List, Current, Select, Ensure, Help, Version };
// The command word of a verb as the command line writes it ("list", "current", "select",
// "ensure"); empty for Help and Version, which are options.
const char* CmdVerbWord(CmdVerb verb);
enum class OutputFormat { Text, Csv, Json };

// Everything the command line asked for. Texts are as given (the system code page).
struct CmdArguments {
  CmdVerb verb = CmdVerb::Help;
  std::string printer;
  std::string model;
  std::string port;
  std::string traceFile;  // empty: the trace named in the user settings, if any
  OutputFormat format = OutputFormat::Text;
  int timeoutSeconds = 0;  // the bound of the whole run; 0: none
  int number = -1;         // select's preset number, 0..255
  std::string presetName;  // select's or ensure's preset by its stored name (/NAME); with a
                           // number, the name that preset must have
  bool nameGiven = false;
  bool yes = false;     // select or ensure without asking
  bool whatIf = false;  // select or ensure as a check: everything up to the decision, nothing sent or asked
  // A fleet: the printers of an inventory file, or every printer of the machine of a known model.
  std::string inventoryFile;
  bool allPrinters = false;
  int parallel = 8;  // children at once, 1..64

  bool IsFleet() const { return allPrinters || !inventoryFile.empty(); }
  // ensure for an inventory without /N or /NAME: each printer's own preset, from its row.
  bool TakesOwnPresets() const { return verb == CmdVerb::Ensure && !inventoryFile.empty() && number < 0 && !nameGiven; }
};

// Splits an argument text into arguments the way the C run-time library does for main: blanks
// separate, double quotes group ("" inside quotes is one quote), and backslashes count only
// before a quote. A double-byte character is one unit, so a trail byte 0x5C is no backslash.
std::vector<std::string> SplitArguments(std::string_view text);

// A preset number as /N takes it: 0 to 255, decimal digits only.
bool ParsePresetNumber(const std::string& text, int& number);

// Parses the arguments after the program's name: one command word and options, in any order.
// False with a one-line reason in error when they do not form a command; "/?" anywhere asks
// for the usage text, else "/VERSION" anywhere for the version line.
bool ParseCmdArguments(const std::vector<std::string>& args, CmdArguments& out, std::string& error);

// The usage text that "/?" prints, the version and exit codes included; lines end with "\n".
std::string CmdUsageText();
// The line that "/VERSION" prints: the program's name and version, ending with "\n".
std::string CmdVersionText();

// Exit codes of the console program.
enum CmdExit : int {
  ExitDone = 0,
  ExitUsage = 1,
  ExitNoProfile = 2,
  ExitNoChannel = 3,
  ExitLoadFailed = 4,
  ExitSelectFailed = 5,
  ExitNoSuchPreset = 6,
  ExitDialogOpen = 7,
  ExitTimedOut = 8,
  ExitOutputFailed = 9,
  ExitSomeFailed = 10,     // a fleet: some printers failed, each row has its own code
  ExitWouldChange = 11,    // /WHATIF: the preset is not current, a real run would send its select
  ExitNoPrinterList = 12,  // a fleet: the system's printer list or the profile store could not be read
  ExitNoPrinters = 13,     // a fleet: the inventory or /ALL gave no printer
  ExitCancelled = 130,
};
