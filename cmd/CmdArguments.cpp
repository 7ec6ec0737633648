// The console program's command line: a verb, its options, and the usage text.
#include "cmd/CmdArguments.h"

#include "TrellumVersion.h"
#include "platform/ArgumentQuoting.h"
#include "platform/Mbcs.h"

namespace {

// The value of an option that takes one; false when the arguments end first.
bool TakeValue(const std::vector<std::string>& args, size_t& i, std::string& value) {
  // The value is whatever comes next, even if it starts with a slash: in "/P /M" the printer's
  // name becomes "/M". Moving i onto the value lets the loop in ParseOptions step past it, so it
  // is not read again as an option.
  if (i + 1 >= args.size()) return false;
  value = args[++i];
  return true;
}

// A decimal number from low to high, without sign or leading blanks.
bool ParseBounded(const std::string& text, int low, int high, int& number) {
  // Five digits are enough for the largest bound in use, 86400, and keep value at 99999 or less,
  // so the sum below cannot overflow. Leading zeros count as digits: "00060" is 60, "000060" is
  // refused.
  if (text.empty() || text.size() > 5) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  // The caller's number is written only after this check, so a refused text leaves the default in
  // place.
  if (value < low || value > high) return false;
  number = value;
  return true;
}

// Tries the words CmdVerbWord gives, so a command is spelled in one place. Help and Version stay
// out of the list because their word is empty, and an empty argument does reach this function as a
// command word.
bool ParseVerb(const std::string& word, CmdVerb& verb) {
  for (CmdVerb known : {CmdVerb::List, CmdVerb::Current, CmdVerb::Select, CmdVerb::Ensure}) {
    if (mbcs::EqualNoCase(word, CmdVerbWord(known))) {
      verb = known;
      return true;
    }
  }
  return false;
}

// On false the format keeps the value it had; the caller words the error.
bool ParseFormat(const std::string& word, OutputFormat& format) {
  if (mbcs::EqualNoCase(word, "text")) {
    format = OutputFormat::Text;
  } else if (mbcs::EqualNoCase(word, "csv")) {
    format = OutputFormat::Csv;
  } else if (mbcs::EqualNoCase(word, "json")) {
    format = OutputFormat::Json;
  } else {
    return false;
  }
  return true;
}

// What the options said, before the command's checks: which were given, and the texts whose
// meaning depends on the command.
struct GivenOptions {
  // The command word as typed, for messages. Empty means that none has come yet; the parsed verb
  // cannot tell that, since it starts as Help.
  std::string verbWord;
  // One entry for each time an option is given, so a repeated option is listed twice; Has asks
  // only whether it is there.
  std::vector<std::string> names;  // as the table spells them
  // The text after /N, parsed only once the command is known: "list /N abc" is then refused for
  // giving /N to list, not for a bad number.
  std::string numberText;
  bool Has(const char* name) const {
    // An exact comparison suffices although people may type "/name": the list holds the table's
    // spelling, and callers pass that same spelling.
    for (const std::string& given : names) {
      if (given == name) return true;
    }
    return false;
  }
};

using OptionSetter = bool (*)(const std::string& value, CmdArguments& out, GivenOptions& given, std::string& error);

// One option of the command line. A new option needs a row in kOptions, and a place in the checks
// further down if some commands must refuse it.
struct OptionRule {
  const char* name;
  // When false, the following argument is left alone and set receives an empty value.
  bool takesValue;
  // Stores the value; false ends the parse, with the reason in error. A plain function pointer, so
  // the table's lambdas can capture nothing and get all they need as parameters.
  OptionSetter set;
};

const OptionRule kOptions[] = {
    {"/P", true,
     [](const std::string& v, CmdArguments& a, GivenOptions&, std::string&) {
       // An empty name passes here. CheckPrinters reports it as missing for one printer, and in a
       // fleet refuses /P by its presence, whatever its value.
       a.printer = v;
       return true;
     }},
    {"/M", true,
     [](const std::string& v, CmdArguments& a, GivenOptions&, std::string&) {
       a.model = v;
       return true;
     }},
    {"/O", true,
     [](const std::string& v, CmdArguments& a, GivenOptions&, std::string&) {
       a.port = v;
       return true;
     }},
    {"/TRACE", true,
     [](const std::string& v, CmdArguments& a, GivenOptions&, std::string& e) {
       a.traceFile = v;
       // An empty name would look the same as no /TRACE at all, which falls back on the trace of
       // the user settings.
       if (v.empty()) e = "/TRACE needs a file name";
       return !v.empty();
     }},
    {"/TIMEOUT", true,
     [](const std::string& v, CmdArguments& a, GivenOptions&, std::string& e) {
       // Zero must stay out of the range: in timeoutSeconds it stands for no bound.
       if (ParseBounded(v, 1, 86400, a.timeoutSeconds)) return true;
       e = "/TIMEOUT needs a number of seconds from 1 to 86400, not \"" + v + "\"";
       return false;
     }},
    {"/FORMAT", true,
     [](const std::string& v, CmdArguments& a, GivenOptions&, std::string& e) {
       if (ParseFormat(v, a.format)) return true;
       e = "unknown format \"" + v + "\" (text, csv or json)";
       return false;
     }},
    {"/N", true,
     [](const std::string& v, CmdArguments&, GivenOptions& g, std::string&) {
       g.numberText = v;
       return true;
     }},
    {"/NAME", true,
     [](const std::string& v, CmdArguments& a, GivenOptions&, std::string& e) {
       a.presetName = v;
       // Recorded apart from the text, as TakesOwnPresets and CheckPresetChoice ask whether a name
       // was given, not what it is.
       a.nameGiven = true;
       if (v.empty()) e = "/NAME needs a preset name";
       return !v.empty();
     }},
    {"/YES", false,
     [](const std::string&, CmdArguments& a, GivenOptions&, std::string&) {
       a.yes = true;
       return true;
     }},
    {"/WHATIF", false,
     [](const std::string&, CmdArguments& a, GivenOptions&, std::string&) {
       a.whatIf = true;
       return true;
     }},
    {"/INVENTORY", true,
     [](const std::string& v, CmdArguments& a, GivenOptions&, std::string& e) {
       a.inventoryFile = v;
       // IsFleet recognises an inventory by its non-empty name, so an empty one would turn the
       // command into a run for one printer.
       if (v.empty()) e = "/INVENTORY needs a file name";
       return !v.empty();
     }},
    {"/ALL", false,
     [](const std::string&, CmdArguments& a, GivenOptions&, std::string&) {
       a.allPrinters = true;
       return true;
     }},
    {"/PARALLEL", true,
     [](const std::string& v, CmdArguments& a, GivenOptions&, std::string& e) {
       if (ParseBounded(v, 1, 64, a.parallel)) return true;
       e = "/PARALLEL needs a number of printers at once from 1 to 64, not \"" + v + "\"";
       return false;
     }},
};

// Compares whole names, so "/N" does not match "/NAME" and abbreviations are unknown. The pointer
// leads into the static table and stays valid.
const OptionRule* FindOption(const std::string& option) {
  for (const OptionRule& rule : kOptions) {
    if (mbcs::EqualNoCase(option, rule.name)) return &rule;
  }
  return nullptr;
}

// The command word and every option, in any order, as people type them; which of them belong to
// the command is settled once the word is known (CheckCommand).
bool ParseOptions(const std::vector<std::string>& args, CmdArguments& out, GivenOptions& given, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    // Anything without a leading slash counts as a command word, an empty argument or one starting
    // with "-" included.
    if (option.empty() || option[0] != '/') {
      // Only one command word is taken: in "list current" the second word is the unexpected
      // argument.
      if (!given.verbWord.empty()) {
        error = "unexpected argument \"" + option + "\"";
        return false;
      }
      if (!ParseVerb(option, out.verb)) {
        error = "unknown command \"" + option + "\"";
        return false;
      }
      given.verbWord = option;
      continue;
    }
    const OptionRule* rule = FindOption(option);
    if (!rule) {
      error = "unknown option " + option;
      return false;
    }
    std::string value;
    // For an option with a value, i stands on that value after this, and the loop's own step moves
    // on to the next argument.
    if (rule->takesValue && !TakeValue(args, i, value)) {
      error = "option " + option + " needs a value";
      return false;
    }
    // Stores the table's name rather than the typed one, so that "/p" is found as "/P" by Has.
    given.names.emplace_back(rule->name);
    // A repeated option is no error: the setter runs again and the last value stands, so "/P A /P
    // B" works on B.
    if (!rule->set(value, out, given, error)) return false;
  }
  if (given.verbWord.empty()) {
    error = "no command given (list, current, select or ensure)";
    return false;
  }
  return true;
}

// The first of the options given that the command does not take, or null.
const char* StrayOption(const GivenOptions& given, std::initializer_list<const char*> refused) {
  // The order of refused decides which option is named, not the order typed: "list /NAME a /N 3"
  // reports /N. The pointer returned is the caller's string literal, which outlives the list.
  for (const char* name : refused) {
    if (given.Has(name)) return name;
  }
  return nullptr;
}

// Which printers: one (/P, /M, /O) or a fleet (/INVENTORY or /ALL, with /PARALLEL).
bool CheckPrinters(const CmdArguments& out, const GivenOptions& given, std::string& error) {
  if (out.IsFleet()) {
    if (!out.inventoryFile.empty() && out.allPrinters) {
      error = "give /INVENTORY or /ALL, not both";
      return false;
    }
    // Asks which options were given, not whether their fields are filled, so even an empty /O is
    // refused here.
    if (const char* stray = StrayOption(given, {"/P", "/M", "/O"})) {
      error = std::string("option ") + stray + " does not belong to a fleet (/INVENTORY or /ALL names the printers)";
      return false;
    }
    return true;
  }
  // Tested by presence because the field cannot tell: parallel holds 8 both by default and after
  // "/PARALLEL 8".
  if (given.Has("/PARALLEL")) {
    error = "option /PARALLEL belongs to a fleet (/INVENTORY or /ALL)";
    return false;
  }
  if (out.printer.empty()) {
    error = "the printer is missing (/P)";
    return false;
  }
  if (out.model.empty()) {
    error = "the model is missing (/M)";
    return false;
  }
  return true;
}

// Which preset select and ensure make current: /N number or /NAME text; both: that number, which
// must have that name.
bool CheckPresetChoice(CmdArguments& out, const GivenOptions& given, std::string& error) {
  const bool choosing = out.verb == CmdVerb::Select || out.verb == CmdVerb::Ensure;
  if (!choosing) {
    if (const char* stray = StrayOption(given, {"/N", "/NAME", "/YES", "/WHATIF"})) {
      error = std::string("option ") + stray + " does not belong to " + given.verbWord;
      return false;
    }
    return true;
  }
  // Must come before the next check, which reads out.number both directly and through
  // TakesOwnPresets. Without /N the number stays -1, the sign that none was given.
  if (given.Has("/N") && !ParsePresetNumber(given.numberText, out.number)) {
    error = "/N needs a preset number from 0 to 255, not \"" + given.numberText + "\"";
    return false;
  }
  // "ensure /INVENTORY file" passes, as each row brings its preset; "select /INVENTORY file" and
  // "ensure /ALL" still need /N or /NAME.
  if (out.number < 0 && !out.nameGiven && !out.TakesOwnPresets()) {
    error = "the preset number is missing (/N, or /NAME for its name)";
    return false;
  }
  return true;
}

// The command's own checks once every option is known.
bool CheckCommand(CmdArguments& out, const GivenOptions& given, std::string& error) {
  // The preset is checked first, so a command that lacks both its preset and its printer reports
  // the preset.
  return CheckPresetChoice(out, given, error) && CheckPrinters(out, given, error);
}

}  // namespace

const char* CmdVerbWord(CmdVerb verb) {
  switch (verb) {
    case CmdVerb::List:
      return "list";
    case CmdVerb::Current:
      return "current";
    case CmdVerb::Select:
      return "select";
    case CmdVerb::Ensure:
      return "ensure";
    // No default label: a compiler that warns about unhandled enumerators can then point here when
    // a verb is added.
    case CmdVerb::Help:
    case CmdVerb::Version:
      break;
  }
  return "";
}

bool ParsePresetNumber(const std::string& text, int& number) {
  // Three digits at most keep value within 999, so it cannot overflow before the test against 255.
  // "007" is 7, "0007" is refused, and on failure number is unchanged.
  if (text.empty() || text.size() > 3) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value > 255) return false;
  number = value;
  return true;
}

// Each turn of the outer loop skips blanks and then builds one argument until a blank outside
// quotes. The first argument gets no special treatment as a program name; the same quoting rules
// apply to it.
std::vector<std::string> SplitArguments(std::string_view text) {
  std::vector<std::string> args;
  size_t i = 0;
  const size_t n = text.size();
  for (;;) {
    while (i < n && platform::IsCommandLineBlank(text[i])) ++i;
    // Tested after the blanks are skipped, so trailing blanks add no argument and a blank text
    // gives an empty list.
    if (i >= n) return args;
    std::string arg;
    // Starts afresh for each argument. A quote that is not closed groups everything up to the end
    // of the text, and the argument is still kept.
    bool quoted = false;
    while (i < n && (quoted || !platform::IsCommandLineBlank(text[i]))) {
      const char c = text[i];
      // UTF-8 never uses an ASCII byte inside a longer character: a backslash or a quote is
      // always one.
      if (c == '\\') {
        size_t slashes = 0;
        while (i < n && text[i] == '\\') ++slashes, ++i;
        // Before a quote, each pair of backslashes gives one, and an odd one left over makes the
        // quote literal. Three backslashes and a quote give one backslash and a quote character;
        // two give one backslash and leave the quote to the next turn, where it opens or closes a
        // group.
        if (i < n && text[i] == '"') {
          arg.append(slashes / 2, '\\');
          if (slashes % 2 == 1) {
            arg += '"';
            // Steps over the literal quote, which would otherwise be read next as the start or end
            // of a group.
            ++i;
          }
        } else {
          // No quote follows, so the backslashes stay as they are and a path such as C:\dir\file
          // needs no doubling.
          arg.append(slashes, '\\');
        }
      } else if (c == '"') {
        // A doubled quote inside a group adds one quote and the group goes on: "a""b" becomes a"b.
        // Outside a group the first quote opens and the second closes, adding nothing.
        if (quoted && i + 1 < n && text[i + 1] == '"') {
          arg += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg += c;
        ++i;
      }
    }
    // Reached only after a non-blank character was found, so an empty arg here was written as ""
    // and is kept; dropping it would make an option take the following argument as its value.
    args.push_back(std::move(arg));
  }
}

bool ParseCmdArguments(const std::vector<std::string>& args, CmdArguments& out, std::string& error) {
  // Starts from the defaults, as the checks rely on them, number -1 above all. After a failure out
  // may be partly filled.
  out = CmdArguments();
  for (const std::string& arg : args) {
    // This scan goes over all arguments before any is parsed, so help is given even when the rest
    // is wrong, or when "/?" stands where an option's value would.
    if (arg == "/?" || arg == "-?" || mbcs::EqualNoCase(arg, "/help")) {
      out.verb = CmdVerb::Help;
      return true;
    }
  }
  for (const std::string& arg : args) {
    // A scan of its own after the one for help, so "/VERSION /?" still shows the usage text.
    if (mbcs::EqualNoCase(arg, "/VERSION")) {
      out.verb = CmdVerb::Version;
      return true;
    }
  }
  if (args.empty()) {
    error = "no command given";
    return false;
  }
  GivenOptions given;
  // The checks need the whole command line, because options may precede the command word that
  // decides whether they belong.
  return ParseOptions(args, out, given, error) && CheckCommand(out, given, error);
}

// Joined by the compiler from adjacent literals, so TRELLUM_VERSION must be a string literal
// itself.
std::string CmdVersionText() { return "TrellumCmd " TRELLUM_VERSION "\n"; }

// The ranges, the default of 8 for /PARALLEL and the exit codes are written out by hand here. A
// change in kOptions, CmdArguments or CmdExit needs the same change in this text.
std::string CmdUsageText() {
  return "TrellumCmd " TRELLUM_VERSION
         "\n"
         "Lists the paper presets stored in a printer and makes one of them current.\n"
         "\n"
         "TrellumCmd list    /P printer /M model [/O port] [/FORMAT text|csv|json]\n"
         "TrellumCmd current /P printer /M model [/O port] [/FORMAT text|csv|json]\n"
         "TrellumCmd select  /P printer /M model [/O port] /N number|/NAME name [/YES|/WHATIF] [/FORMAT ...]\n"
         "TrellumCmd ensure  /P printer /M model [/O port] /NAME name|/N number [/YES|/WHATIF] [/FORMAT ...]\n"
         "TrellumCmd ensure  /INVENTORY file [/YES] ...   (each printer's preset from its row)\n"
         "TrellumCmd list|current|select|ensure /INVENTORY file|/ALL [/PARALLEL n] ...\n"
         "TrellumCmd /?\n"
         "TrellumCmd /VERSION\n"
         "\n"
         "  list     every preset, in the selection dialog's order: number, state (current,\n"
         "           available, unavailable, undefined), name, paper feed path\n"
         "  current  the current preset alone (row 0, the plain state, when no stored preset is)\n"
         "  select   makes preset N current; asks first unless /YES is given, and refuses\n"
         "           without /YES when standard input is not a console\n"
         "  ensure   makes the preset current unless it is already; sends nothing when it is\n"
         "  /NAME name       the preset whose stored name is name (instead of /N); two presets\n"
         "                   of that name are refused (exit code 6) and nothing is sent\n"
         "  /WHATIF          select or ensure as a check: loads and compares as a real run,\n"
         "                   then sends nothing and asks nothing; the report says what a real\n"
         "                   run would do (exit code 0 in the desired state, 11 would change)\n"
         "  /N number /NAME name  preset number, refused (exit code 6, nothing sent) unless\n"
         "                   its stored name is name\n"
         "  /INVENTORY file  every printer of a CSV file with the header printer,port,model;\n"
         "                   its optional columns number and name give each printer's preset\n"
         "                   for ensure without /N or /NAME (a row whose exit column is not 0\n"
         "                   has none and fails); other columns are ignored, so the fleet's\n"
         "                   CSV report of current reads back as one\n"
         "  /ALL             every printer of this machine whose driver is a model of the\n"
         "                   profile store\n"
         "  /PARALLEL n      printers worked on at once in a fleet, 1 to 64 (default 8); each\n"
         "                   runs as a process of its own, and one report lists them all\n"
         "  /TRACE file      appends a trace of this run to file (as the TraceFile setting does);\n"
         "                   past 10 MB the file moves to file.1 and a new one starts\n"
         "  /TIMEOUT seconds ends the run (loading, selecting, asking) with exit code 8 when\n"
         "                   it has not ended after that many seconds; in a fleet, from its\n"
         "                   start (the printer list included), each printer's run ends\n"
         "                   itself before the bound, and one ended by force is 8 (5 for\n"
         "                   select and ensure: whether the select went out is not known)\n"
         "Options may come before or after the command word, in any order.\n"
         "\n"
         "Exit codes:\n"
         "  0    done\n"
         "  1    usage: the command line is wrong, select or ensure was not confirmed, or the\n"
         "       inventory file is malformed\n"
         "  2    the model has no profile, keeps no presets (SlipMax) or has paper selection off\n"
         "  3    the printer cannot be reached (no command channel)\n"
         "  4    loading the presets failed\n"
         "  5    sending the select command failed\n"
         "  6    no such selectable preset, or two of the /NAME given\n"
         "  7    the printer is busy: a selection dialog is open for it, another TrellumCmd is\n"
         "       working on it, or the table of running copies is full or cannot be used\n"
         "  8    timed out (/TIMEOUT)\n"
         "  9    the output could not be written (a full disk, a share gone away)\n"
         "  10   a fleet: some printers failed (each row has the printer's own code)\n"
         "  11   /WHATIF: the preset is not current on the printer (in a fleet: on some, and\n"
         "       none failed); a real run would send its select\n"
         "  12   a fleet: the printer list could not be read (the system's printer list or\n"
         "       the profile store)\n"
         "  13   a fleet: no printer (the inventory lists none, or /ALL found none of a\n"
         "       known model)\n"
         "  130  cancelled (Ctrl+C); a second Ctrl+C ends the program at once\n";
}
