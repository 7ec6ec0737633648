// Inventory: the printers of a fleet, from a CSV file or from the machine's printer list.
#include "fleet/Inventory.h"

#include <algorithm>

#include "cmd/CmdArguments.h"
#include "platform/Utf8.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Strips only spaces and tabs; carriage returns and line feeds stay, so the caller cuts off the
// line end first.
std::string Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// Reads the CSV record at text[pos], which may span lines inside quotes, and moves pos past its
// line end; line counts the line ends passed. False for an unterminated quote or text after a
// closing quote.
bool ReadRecord(std::string_view text, size_t& pos, size_t& line, std::vector<std::string>& fields,
                std::string& reason) {
  // A record has at least one field from the start, so fields.back() is valid throughout the loop.
  fields.assign(1, std::string());
  bool quoted = false;
  bool wasQuoted = false;  // the field was quoted: only blanks, then a comma, may follow
  const auto endField = [&] {
    // Blanks inside quotes are part of the value, so only an unquoted field is trimmed: a, b gives
    // "b", but a," b" keeps the blank.
    if (!wasQuoted) fields.back() = Trim(fields.back());
  };
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    // A carriage return ends the line only before a line feed or as the last character of the
    // text; elsewhere it is handled as an ordinary character.
    const bool lineEnd = c == '\n' || (c == '\r' && (pos + 1 == text.size() || text[pos + 1] == '\n'));
    if (quoted) {
      if (c != '"') {
        // A line feed inside quotes belongs to the field but still counts, so that later errors
        // name the right line.
        line += c == '\n';
        fields.back() += c;
      } else if (pos + 1 < text.size() && text[pos + 1] == '"') {
        // A doubled quote inside quotes stands for one: "a ""b""" gives a "b".
        fields.back() += '"';
        ++pos;
      } else {
        quoted = false;
      }
    } else if (lineEnd) {
      // The break skips the loop's own ++pos, so the line end is stepped over here. After a lone
      // carriage return at the end of the text, pos is one past its size, which the caller's pos <
      // text.size() still ends on.
      pos += c == '\r' ? 2 : 1;
      ++line;
      break;
    } else if (c == ',') {
      endField();
      fields.emplace_back();
      wasQuoted = false;
    } else if (wasQuoted && !IsBlank(c)) {
      reason = "text after a closing quote";
      // A quote opens a quoted field only while nothing but blanks came before it; in 5" tray it
      // is plain text.
      return false;
    } else if (c == '"' && Trim(fields.back()).empty() && !wasQuoted) {
      quoted = wasQuoted = true;
      // Drops the blanks that stood before the opening quote.
      fields.back().clear();
    } else if (!wasQuoted) {
      fields.back() += c;
    }
  }
  if (quoted) {
    reason = "a quote is not closed";
    return false;
  }
  endField();
  return true;
}

// The number (from 1) of the first line that is not UTF-8 text, or 0.
size_t FirstLineNotUtf8(std::string_view text) {
  size_t line = 1;
  for (size_t start = 0; start < text.size(); ++line) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (!utf8::IsValid(text.substr(start, end - start))) return line;
    start = end + 1;
  }
  return 0;
}

// The header's columns: printer,port,model first, then any; number, name and exit by name.
struct Columns {
  // 0 until the header is read; a valid header has at least 3.
  size_t count = 0;
  size_t number = std::string::npos;
  size_t name = std::string::npos;
  size_t exit = std::string::npos;
};

bool ReadHeader(const std::vector<std::string>& fields, Columns& columns) {
  if (fields.size() < 3 || !utf8::EqualNoCase(fields[0], "printer") || !utf8::EqualNoCase(fields[1], "port") ||
      !utf8::EqualNoCase(fields[2], "model")) {
    return false;
  }
  columns.count = fields.size();
  // Goes from the last column down to the fourth, so that of two columns with the same name the
  // leftmost wins.
  for (size_t i = fields.size(); i-- > 3;) {
    if (utf8::EqualNoCase(fields[i], "number")) columns.number = i;
    if (utf8::EqualNoCase(fields[i], "name")) columns.name = i;
    if (utf8::EqualNoCase(fields[i], "exit")) columns.exit = i;
  }
  return true;
}

// One row's printer and, where the header has its columns, the preset it should have.
bool ReadRow(const std::vector<std::string>& fields, const Columns& columns, FleetPrinter& printer,
             std::string& reason) {
  printer = FleetPrinter{fields[0], fields[1], fields[2]};
  if (printer.printer.empty() || printer.model.empty()) {
    reason = printer.printer.empty() ? "the printer's name is empty" : "the model is empty";
    return false;
  }
  // Without a number or name column the rows carry no preset, and an exit column is then ignored.
  if (columns.number == std::string::npos && columns.name == std::string::npos) return true;
  // The row of a failed run keeps its exit code instead of a preset; its number and name are not
  // looked at, so a bad number there is no error.
  if (columns.exit != std::string::npos && !fields[columns.exit].empty() && fields[columns.exit] != "0") {
    printer.failedExit = fields[columns.exit];
    return true;
  }
  const std::string number = columns.number == std::string::npos ? std::string() : fields[columns.number];
  if (!number.empty() && !ParsePresetNumber(number, printer.number)) {
    reason = "the preset number \"" + number + "\" is not one from 0 to 255";
    return false;
  }
  if (columns.name != std::string::npos) printer.presetName = fields[columns.name];
  return true;
}

}  // namespace

// On failure printers is left empty, line is the line at fault and reason says why; on success
// line is 0.
bool ParseInventory(std::string_view text, std::vector<FleetPrinter>& printers, size_t& line, std::string& reason) {
  printers.clear();
  // A byte order mark would otherwise become part of the first field, and the header would not
  // match.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  line = FirstLineNotUtf8(text);
  if (line != 0) {
    reason = "the line is not UTF-8 text";
    return false;
  }
  Columns columns;
  std::vector<FleetPrinter> found;
  std::vector<size_t> lines;  // each printer's first line
  size_t next = 1;
  for (size_t pos = 0; pos < text.size();) {
    line = next;
    const size_t lineEnd = std::min(text.find('\n', pos), text.size());
    std::string_view raw = text.substr(pos, lineEnd - pos);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    const std::string trimmed = Trim(raw);
    // Checked only between records, so a # line inside a quoted field is kept. A printer whose
    // name starts with # has to be quoted.
    if (trimmed.empty() || trimmed[0] == '#') {
      pos = lineEnd + 1;
      ++next;
      continue;
    }
    std::vector<std::string> fields;
    if (!ReadRecord(text, pos, next, fields, reason)) return false;
    if (columns.count == 0) {
      if (!ReadHeader(fields, columns)) {
        reason = "the first line must be the header printer,port,model";
        return false;
      }
      continue;
    }
    // Must come before ReadRow, which indexes fields by the header's columns without checking the
    // size.
    if (fields.size() != columns.count) {
      reason = std::to_string(columns.count) + " columns (" +
               (columns.count == 3 ? "printer,port,model" : "the header's") + ") expected, " +
               std::to_string(fields.size()) + " found";
      return false;
    }
    FleetPrinter printer;
    if (!ReadRow(fields, columns, printer, reason)) return false;
    for (const FleetPrinter& earlier : found) {
      if (utf8::EqualNoCase(earlier.printer, printer.printer)) {
        reason = "printer \"" + printer.printer + "\" is listed twice";
        return false;
      }
    }
    found.push_back(std::move(printer));
    lines.push_back(line);
  }
  if (columns.count == 0) {
    reason = "the header printer,port,model is missing";
    line = 1;
    return false;
  }
  // A desired state names a preset for every printer that has one to put back.
  const auto named = std::find_if(found.begin(), found.end(), [](const FleetPrinter& p) { return p.NamesPreset(); });
  if (named != found.end()) {
    for (size_t i = 0; i < found.size(); ++i) {
      // One row naming a preset obliges all of them, including those before it; the message gives
      // the first such row as the reason.
      if (found[i].HasDesiredState()) continue;
      line = lines[i];
      reason = "the row names no preset (number or name), but line " +
               std::to_string(lines[static_cast<size_t>(named - found.begin())]) + " does";
      return false;
    }
  }
  // The caller's list is filled only here, once every row has passed.
  printers = std::move(found);
  line = 0;
  return true;
}

// Keeps the installed order. A printer is chosen when its driver's name equals one of the models,
// ignoring case; of entries with the same printer name only the first is taken.
std::vector<FleetPrinter> ChooseKnownPrinters(const std::vector<InstalledPrinter>& installed,
                                              const std::vector<std::string>& models) {
  std::vector<FleetPrinter> chosen;
  for (const InstalledPrinter& printer : installed) {
    bool known = false;
    for (const std::string& model : models) known = known || utf8::EqualNoCase(model, printer.driver);
    bool seen = false;
    for (const FleetPrinter& earlier : chosen) seen = seen || utf8::EqualNoCase(earlier.printer, printer.printer);
    if (known && !seen) chosen.push_back({printer.printer, printer.port, printer.driver});
  }
  return chosen;
}
