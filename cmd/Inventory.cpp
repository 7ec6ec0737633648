// Inventory: the printers of a fleet, from a CSV file or from the machine's printer list.
#include "cmd/Inventory.h"

#include "platform/Utf8.h"

namespace {

// Splits one line into CSV fields. False for an unterminated quote or text after a closing quote.
bool SplitCsvLine(std::string_view line, std::vector<std::string>& fields, std::string& reason) {
  // Starting with one empty field means an empty line gives one field and a comma at the end gives
  // an empty last one: "a,b," has three fields.
  fields.assign(1, std::string());
  bool quoted = false;
  bool closed = false;  // a quoted field has ended: only a comma may follow
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c != '"') {
        fields.back() += c;
      } else if (i + 1 < line.size() && line[i + 1] == '"') {
        // Two quotes inside a quoted field stand for one; the extra step of i keeps the second
        // from being read as the closing quote.
        fields.back() += '"';
        ++i;
      } else {
        quoted = false;
        closed = true;
      }
    } else if (c == ',') {
      fields.emplace_back();
      closed = false;
    } else if (closed) {
      reason = "text after a closing quote";
      return false;
    } else if (c == '"' && fields.back().empty()) {
      // A quote opens a quoted field only while the field is still empty, so 5"x keeps its quote
      // as plain text.
      quoted = true;
    } else {
      fields.back() += c;
    }
  }
  if (quoted) {
    reason = "a quote is not closed";
    return false;
  }
  return true;
}

// The all-blank case must return first, since find_first_not_of gives npos there and substr would
// throw. For "  ab " first is 2 and the last non-blank is 3, so 2 characters are kept.
std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool IsValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the character's length: 0xC3 >> 5 is 6, so 2 bytes. A
    // continuation byte such as 0x80 matches no pattern and gives 0, which is refused below.
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

bool IsHeader(const std::vector<std::string>& fields) {
  return fields.size() == 3 && utf8::EqualNoCase(Trim(fields[0]), "printer") &&
         utf8::EqualNoCase(Trim(fields[1]), "port") && utf8::EqualNoCase(Trim(fields[2]), "model");
}

}  // namespace

bool ParseInventory(std::string_view text, std::vector<FleetPrinter>& printers, size_t& line, std::string& reason) {
  printers.clear();
  // Left in place, the mark would become part of the first column's name and IsHeader would refuse
  // the file.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  bool headerSeen = false;
  std::vector<FleetPrinter> found;
  // Counts physical lines, skipped ones included, so that after a failure it names the line in
  // error. Success sets it back to 0.
  line = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // The last line may lack its line end; start then passes text.size() and the loop ends.
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(start, end - start);
    start = end + 1;
    ++line;
    // Trim does not remove a CR, which would otherwise stay in the model or count as text after a
    // closing quote.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    if (!IsValidUtf8(raw)) {
      reason = "the line is not UTF-8 text";
      return false;
    }
    // Only the test for skipped lines uses the trimmed copy; the fields are split from raw. A
    // printer whose name starts with '#' must be quoted, as the line then starts with a quote.
    const std::string trimmed = Trim(std::string(raw));
    if (trimmed.empty() || trimmed[0] == '#') continue;
    std::vector<std::string> fields;
    if (!SplitCsvLine(raw, fields, reason)) return false;
    if (!headerSeen) {
      if (!IsHeader(fields)) {
        reason = "the first line must be the header printer,port,model";
        return false;
      }
      headerSeen = true;
      continue;
    }
    if (fields.size() != 3) {
      reason = "3 columns (printer,port,model) expected, " + std::to_string(fields.size()) + " found";
      return false;
    }
    FleetPrinter printer{Trim(fields[0]), Trim(fields[1]), Trim(fields[2])};
    if (printer.printer.empty() || printer.model.empty()) {
      reason = printer.printer.empty() ? "the printer's name is empty" : "the model is empty";
      return false;
    }
    // Names that differ only in case are the same printer, so "Desk" after "desk" is refused.
    for (const FleetPrinter& earlier : found) {
      if (utf8::EqualNoCase(earlier.printer, printer.printer)) {
        reason = "printer \"" + printer.printer + "\" is listed twice";
        return false;
      }
    }
    found.push_back(std::move(printer));
  }
  if (!headerSeen) {
    reason = "the header printer,port,model is missing";
    // An empty text has no line to count, but the error still needs a line number from 1.
    if (line == 0) line = 1;
    return false;
  }
  // The caller's list is filled only here, so each failure above leaves it empty.
  printers = std::move(found);
  line = 0;
  return true;
}

std::vector<FleetPrinter> ChooseKnownPrinters(const std::vector<InstalledPrinter>& installed,
                                              const std::vector<std::string>& models) {
  std::vector<FleetPrinter> chosen;
  for (const InstalledPrinter& printer : installed) {
    bool known = false;
    for (const std::string& model : models) known = known || utf8::EqualNoCase(model, printer.driver);
    bool seen = false;
    for (const FleetPrinter& earlier : chosen) seen = seen || utf8::EqualNoCase(earlier.printer, printer.printer);
    // Of entries with the same name the first one with a known driver is kept. The driver's name
    // becomes the model, in the spelling of the installed list.
    if (known && !seen) chosen.push_back({printer.printer, printer.port, printer.driver});
  }
  return chosen;
}
