// PrinterConfig: the printer file's statements, checked line by line.
#include "emulator/PrinterConfig.h"

#include <sstream>

#include "emulator/TextNumber.h"
#include "platform/Mbcs.h"

namespace {

// Splits a line at blanks; double quotes group text that holds blanks ("" is one quote).
bool Tokenize(const std::string& line, std::vector<std::string>& tokens, std::string& error) {
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::string token;
    // A token ends only at a blank outside quotes, so name="A B" stays one token, name=A B.
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
      if (line[i] != '"') {
        token += line[i++];
        continue;
      }
      ++i;
      for (;;) {
        if (i >= line.size()) {
          error = "a quoted text is not closed";
          return false;
        }
        // The doubled quote must be tested before the single one, or "a""b" would close after a
        // instead of giving a"b.
        if (line[i] == '"' && i + 1 < line.size() && line[i + 1] == '"') {
          token += '"';
          i += 2;
        } else if (line[i] == '"') {
          ++i;
          break;
        } else {
          token += line[i++];
        }
      }
    }
    // An empty pair of quotes still yields a token, an empty one, which lets Printer reject an
    // empty name.
    tokens.push_back(token);
  }
  return true;
}

// The range includes max. For 300 as a preset number the message reads: preset number '300' is not
// a number from 0 to 255.
bool Number(const std::string& text, std::uint32_t max, const char* what, std::uint32_t& value, std::string& error) {
  if (TextNumber::Parse(text, max, value)) return true;
  error = std::string(what) + " '" + text + "' is not a number from 0 to " + std::to_string(max);
  return false;
}

bool CheckName(const std::string& name, std::string& error) {
  // The limit counts bytes, not characters, because the preset record has 20 bytes for the name;
  // ten double-byte characters fill it.
  if (name.size() > PrinterConfig::kNameBytes) {
    error = "preset name is " + std::to_string(name.size()) + " bytes; at most 20";
    return false;
  }
  // Steps two bytes for a lead byte and one otherwise. If the last byte is a lead byte the index
  // overshoots: in a 3-byte name with two single bytes before it, i goes 1, 2, 4 and differs from
  // the size.
  std::size_t i = 0;
  while (i < name.size()) i += mbcs::IsLeadByte(static_cast<unsigned char>(name[i])) ? 2 : 1;
  if (i != name.size()) {
    error = "preset name ends in half a double-byte character (is the file code page 932?)";
    return false;
  }
  return true;
}

// Applies statements to a configuration it only refers to, which must outlive it. Statement runs
// once for each statement line, then Finish once. Lines count from 1, so a stored line of 0 means
// the statement has not been seen.
class FileReader {
 public:
  explicit FileReader(PrinterConfig& config) : config_(config) {}

  bool Statement(const std::vector<std::string>& t, int line, std::string& error) {
    // There is at least one token, because Parse drops blank and comment lines before it calls
    // this.
    const std::string& keyword = t[0];
    if (keyword == "printer") return Printer(t, line, error);
    if (keyword == "channel") return Channel(t, error);
    if (keyword == "preset") return Preset(t, error);
    if (keyword == "current") return Current(t, line, error);
    if (keyword == "fault") {
      if (t.size() != 2) {
        error = "write one fault a line: fault NAME or fault NAME=VALUE";
        return false;
      }
      return config_.faults.Set(t[1], error);
    }
    error = "unknown statement '" + keyword + "' (expected printer, channel, preset, current or fault)";
    return false;
  }

  // Checks what only the whole file can tell; names the line where it applies.
  bool Finish(int& line, std::string& error) {
    if (printerLine_ == 0) {
      // No line is to blame for something absent; with 0, Parse leaves the line number out of the
      // message.
      line = 0;
      error = "no printer name: add a line  printer \"NAME\"";
      return false;
    }
    // Without a current statement the states stay as the preset lines gave them, state=1 included.
    if (currentLine_ == 0) return true;
    // The lookup waits until the end, so a current line may stand before the preset it names.
    PrinterConfig::Preset* current = Find(current_);
    if (!current) {
      line = currentLine_;
      error = "current preset " + std::to_string(current_) + " is not defined by a preset line";
      return false;
    }
    // Clearing comes before setting, so exactly one preset ends with state 1. If preset 3 has
    // state=1 and the file says current 5, preset 3 gets 2 and preset 5 gets 1.
    for (auto& p : config_.presets) {
      if (p.state == 1) p.state = 2;
    }
    current->state = 1;
    return true;
  }

 private:
  bool Printer(const std::vector<std::string>& t, int line, std::string& error) {
    if (printerLine_ != 0) {
      error = "a second printer name (the first is on line " + std::to_string(printerLine_) + ")";
      return false;
    }
    if (t.size() != 2 || t[1].empty()) {
      error = "write the name in double quotes: printer \"NAME\"";
      return false;
    }
    config_.name = t[1];
    printerLine_ = line;
    return true;
  }

  bool Channel(const std::vector<std::string>& t, std::string& error) {
    if (t.size() != 3) {
      error = "write a channel as: channel TYPE STATUS, e.g. channel 0x10010003 1";
      return false;
    }
    std::uint32_t type = 0, status = 0;
    // The type is checked first, so when both numbers are bad the message names the type.
    if (!Number(t[1], 0xFFFFFFFFu, "channel type", type, error) || !Number(t[2], 0xFFFF, "channel status", status, error))
      return false;
    config_.channels.push_back({type, static_cast<std::uint16_t>(status)});
    return true;
  }

  bool Preset(const std::vector<std::string>& t, std::string& error) {
    if (t.size() < 2) {
      error = "write a preset as: preset N name=\"...\" path=P state=S";
      return false;
    }
    std::uint32_t number = 0;
    // The limit of 255 lets the number fit the single byte it has in requests and in the record.
    if (!Number(t[1], 255, "preset number", number, error)) return false;
    // Unique numbers are what lets a lookup stop at the first match, here and in the emulated
    // printer.
    if (Find(static_cast<int>(number))) {
      error = "preset " + std::to_string(number) + " is defined twice";
      return false;
    }
    PrinterConfig::Preset preset;
    preset.number = static_cast<int>(number);
    // Attributes may come in any order; if one is repeated, the last value wins.
    for (std::size_t i = 2; i < t.size(); ++i) {
      // Only the first equals sign separates, so name="A=B" gives the key name and the value A=B.
      auto equals = t[i].find('=');
      // Without an equals sign this takes the whole token, which the message below then quotes.
      std::string key = t[i].substr(0, equals);
      std::string value = equals == std::string::npos ? std::string() : t[i].substr(equals + 1);
      std::uint32_t n = 0;
      if (equals == std::string::npos) {
        error = "preset attribute '" + key + "' has no value (write " + key + "=...)";
        return false;
      } else if (key == "name") {
        if (!CheckName(value, error)) return false;
        preset.name = value;
      } else if (key == "path") {
        if (!Number(value, 0xFFFF, "path", n, error)) return false;
        preset.path = static_cast<int>(n);
      } else if (key == "state") {
        if (!Number(value, 255, "state", n, error)) return false;
        preset.state = static_cast<int>(n);
      } else {
        error = "unknown preset attribute '" + key + "' (expected name, path or state)";
        return false;
      }
    }
    // The preset is added only after all its attributes passed, so a bad line leaves no partial
    // entry.
    config_.presets.push_back(preset);
    return true;
  }

  bool Current(const std::vector<std::string>& t, int line, std::string& error) {
    std::uint32_t number = 0;
    if (t.size() != 2) {
      error = "write the current preset as: current N";
      return false;
    }
    if (!Number(t[1], 255, "current preset", number, error)) return false;
    // Only remembered here, and a later current line replaces an earlier one; Finish applies it.
    current_ = static_cast<int>(number);
    currentLine_ = line;
    return true;
  }

  // The pointer leads into the vector and is valid only until the next preset is added.
  PrinterConfig::Preset* Find(int number) {
    for (auto& p : config_.presets) {
      if (p.number == number) return &p;
    }
    return nullptr;
  }

  PrinterConfig& config_;
  int printerLine_ = 0;
  int current_ = 0;
  int currentLine_ = 0;
};

}  // namespace

bool PrinterConfig::Parse(const std::string& text, const std::string& fileName, PrinterConfig& config,
                          std::string& error) {
  // Whatever the caller's object held is discarded first. After a failure it holds the statements
  // read up to then.
  config = PrinterConfig();
  FileReader reader(config);
  int line = 0;
  std::string message;
  // Captures by reference, so it uses the line and message as they are when called. Returning
  // false lets each error path be a single return.
  auto fail = [&] {
    error = fileName + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + message;
    return false;
  };
  // Checked before splitting, since the mark would otherwise stick to the first keyword and be
  // reported as an unknown statement.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    line = 1;
    message = "the file starts with a UTF-8 byte order mark; write printer files in code page 932 (Shift-JIS)";
    return fail();
  }
  std::istringstream lines(text);
  std::string content;
  while (std::getline(lines, content)) {
    ++line;
    // getline removes only the line feed, so files with CR LF line ends would otherwise keep a CR
    // in the last token.
    if (!content.empty() && content.back() == '\r') content.pop_back();
    auto first = content.find_first_not_of(" \t");
    // A # counts only as the first character after blanks; later in a line it is ordinary text.
    if (first == std::string::npos || content[first] == '#') continue;
    std::vector<std::string> tokens;
    if (!Tokenize(content, tokens, message)) return fail();
    if (!reader.Statement(tokens, line, message)) return fail();
  }
  // Finish sets line itself on failure, so the message does not point at the last line read.
  if (!reader.Finish(line, message)) return fail();
  return true;
}
