// The console program's command line: a verb, its options, and the usage text.
#include "cmd/CmdArguments.h"

#include "TrellumVersion.h"
#include "platform/Mbcs.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The value of an option that takes one; false when the arguments end first.
bool TakeValue(const std::vector<std::string>& args, size_t& i, std::string& value) {
  if (i + 1 >= args.size()) return false;
  value = args[++i];
  return true;
}

bool IsKnownOption(const std::string& option) {
  for (const char* known : {"/P", "/M", "/O", "/TRACE", "/TIMEOUT", "/FORMAT", "/N", "/YES"}) {
    if (mbcs::EqualNoCase(option, known)) return true;
  }
  return false;
}

bool ParseNumber(const std::string& text, int& number) {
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

// Whole seconds, 1 to a day.
bool ParseSeconds(const std::string& text, int& seconds) {
  if (text.empty() || text.size() > 5) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 86400) return false;
  seconds = value;
  return true;
}

bool ParseVerb(const std::string& word, CmdVerb& verb) {
  if (mbcs::EqualNoCase(word, "list")) {
    verb = CmdVerb::List;
  } else if (mbcs::EqualNoCase(word, "current")) {
    verb = CmdVerb::Current;
  } else if (mbcs::EqualNoCase(word, "select")) {
    verb = CmdVerb::Select;
  } else {
    return false;
  }
  return true;
}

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

}  // namespace

std::vector<std::string> SplitArguments(std::string_view text) {
  std::vector<std::string> args;
  size_t i = 0;
  const size_t n = text.size();
  for (;;) {
    while (i < n && IsBlank(text[i])) ++i;
    if (i >= n) return args;
    std::string arg;
    bool quoted = false;
    while (i < n && (quoted || !IsBlank(text[i]))) {
      const char c = text[i];
      // UTF-8 never uses an ASCII byte inside a longer character: a backslash or a quote is
      // always one.
      if (c == '\\') {
        size_t slashes = 0;
        while (i < n && text[i] == '\\') ++slashes, ++i;
        if (i < n && text[i] == '"') {
          arg.append(slashes / 2, '\\');
          if (slashes % 2 == 1) {
            arg += '"';
            ++i;
          }
        } else {
          arg.append(slashes, '\\');
        }
      } else if (c == '"') {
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
    args.push_back(std::move(arg));
  }
}

bool ParseCmdArguments(const std::vector<std::string>& args, CmdArguments& out, std::string& error) {
  out = CmdArguments();
  for (const std::string& arg : args) {
    if (arg == "/?" || arg == "-?" || mbcs::EqualNoCase(arg, "/help")) {
      out.verb = CmdVerb::Help;
      return true;
    }
  }
  for (const std::string& arg : args) {
    if (mbcs::EqualNoCase(arg, "/VERSION")) {
      out.verb = CmdVerb::Version;
      return true;
    }
  }
  if (args.empty()) {
    error = "no command given";
    return false;
  }
  // Options come in any order, before or after the command word, as people type them; which
  // of them belong to the command is settled once the word is known.
  std::string verbWord;
  bool formatGiven = false;
  bool numberGiven = false;
  std::string numberText;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (option.empty() || option[0] != '/') {
      if (!verbWord.empty()) {
        error = "unexpected argument \"" + option + "\"";
        return false;
      }
      if (!ParseVerb(option, out.verb)) {
        error = "unknown command \"" + option + "\"";
        return false;
      }
      verbWord = option;
      continue;
    }
    if (!IsKnownOption(option)) {
      error = "unknown option " + option;
      return false;
    }
    std::string value;
    if (!mbcs::EqualNoCase(option, "/YES") && !TakeValue(args, i, value)) {
      error = "option " + option + " needs a value";
      return false;
    }
    if (mbcs::EqualNoCase(option, "/P")) {
      out.printer = value;
    } else if (mbcs::EqualNoCase(option, "/M")) {
      out.model = value;
    } else if (mbcs::EqualNoCase(option, "/O")) {
      out.port = value;
    } else if (mbcs::EqualNoCase(option, "/TRACE")) {
      out.traceFile = value;
      if (value.empty()) {
        error = "/TRACE needs a file name";
        return false;
      }
    } else if (mbcs::EqualNoCase(option, "/TIMEOUT")) {
      if (!ParseSeconds(value, out.timeoutSeconds)) {
        error = "/TIMEOUT needs a number of seconds from 1 to 86400, not \"" + value + "\"";
        return false;
      }
    } else if (mbcs::EqualNoCase(option, "/FORMAT")) {
      formatGiven = true;
      if (!ParseFormat(value, out.format)) {
        error = "unknown format \"" + value + "\" (text, csv or json)";
        return false;
      }
    } else if (mbcs::EqualNoCase(option, "/N")) {
      numberGiven = true;
      numberText = value;
    } else {
      out.yes = true;
    }
  }
  if (verbWord.empty()) {
    error = "no command given (list, current or select)";
    return false;
  }
  const bool select = out.verb == CmdVerb::Select;
  if (formatGiven && select) {
    error = "option /FORMAT does not belong to " + verbWord;
    return false;
  }
  if ((numberGiven || out.yes) && !select) {
    error = std::string("option ") + (numberGiven ? "/N" : "/YES") + " does not belong to " + verbWord;
    return false;
  }
  if (numberGiven && !ParseNumber(numberText, out.number)) {
    error = "/N needs a preset number from 0 to 255, not \"" + numberText + "\"";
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
  if (select && out.number < 0) {
    error = "the preset number is missing (/N)";
    return false;
  }
  return true;
}

std::string CmdVersionText() { return "TrellumCmd " TRELLUM_VERSION "\n"; }

std::string CmdUsageText() {
  return "TrellumCmd " TRELLUM_VERSION
         "\n"
         "Lists the paper presets stored in a printer and makes one of them current.\n"
         "\n"
         "TrellumCmd list    /P printer /M model [/O port] [/FORMAT text|csv|json]\n"
         "TrellumCmd current /P printer /M model [/O port] [/FORMAT text|csv|json]\n"
         "TrellumCmd select  /P printer /M model [/O port] /N number [/YES]\n"
         "TrellumCmd /?\n"
         "TrellumCmd /VERSION\n"
         "\n"
         "  list     every preset, in the selection dialog's order: number, state (current,\n"
         "           available, unavailable, undefined), name, paper feed path\n"
         "  current  the current preset alone\n"
         "  select   makes preset N current; asks first unless /YES is given, and refuses\n"
         "           without /YES when standard input is not a console\n"
         "  /TRACE file      appends a trace of this run to file (as the TraceFile setting does);\n"
         "                   past 10 MB the file moves to file.1 and a new one starts\n"
         "  /TIMEOUT seconds ends the run (loading, selecting, asking) with exit code 8 when\n"
         "                   it has not ended after that many seconds\n"
         "Options may come before or after the command word, in any order.\n"
         "\n"
         "Exit codes:\n"
         "  0    done\n"
         "  1    usage: the command line is wrong, or select was not confirmed\n"
         "  2    the model has no profile, keeps no presets (SlipMax) or has paper selection off\n"
         "  3    the printer cannot be reached (no command channel)\n"
         "  4    loading the presets failed\n"
         "  5    sending the select command failed\n"
         "  6    no such selectable preset (or, for current, no preset is current)\n"
         "  7    the printer is busy: a selection dialog is open for it, another TrellumCmd is\n"
         "       working on it, or the table of running copies is full or cannot be used\n"
         "  8    timed out (/TIMEOUT)\n"
         "  9    the output could not be written (a full disk, a share gone away)\n"
         "  130  cancelled (Ctrl+C); a second Ctrl+C ends the program at once\n";
}
