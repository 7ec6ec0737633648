// Fuzzes the inventory reader: any file reads without fault into printers that
// keep its rules, and any printers and presets written as CSV fields read back
// exactly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fleet/Inventory.h"
#include "cmd/PresetOutput.h"
#include "platform/Utf8.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// The printers as a desired-state inventory in CSV, every field as CsvField
// writes it.
std::string WriteInventory(const std::vector<FleetPrinter>& printers) {
  std::string text = "printer,port,model,number,name\r\n";
  for (const FleetPrinter& p : printers) {
    text += CsvField(p.printer) + "," + CsvField(p.port) + "," + CsvField(p.model) + "," +
            (p.number >= 0 ? std::to_string(p.number) : std::string()) + "," + CsvField(p.presetName) + "\r\n";
  }
  return text;
}

void CheckSame(const std::vector<FleetPrinter>& a, const std::vector<FleetPrinter>& b) {
  Check(a.size() == b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    Check(a[i].printer == b[i].printer && a[i].port == b[i].port && a[i].model == b[i].model);
    Check(a[i].number == b[i].number && a[i].presetName == b[i].presetName);
  }
}

// Printers made of the input's pieces between NUL bytes, four a printer (the
// fourth byte of the last piece, if any, its preset number); those the reader
// must refuse are left out.
std::vector<FleetPrinter> PrintersOf(const std::string& text) {
  std::vector<std::string> pieces;
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find('\0', start), text.size());
    pieces.push_back(ValidUtf8(text.substr(start, end - start)));
    start = end + 1;
  }
  std::vector<FleetPrinter> printers;
  for (size_t i = 0; i + 4 <= pieces.size(); i += 4) {
    FleetPrinter p{pieces[i], pieces[i + 1], pieces[i + 2]};
    p.presetName = pieces[i + 3];
    p.number = static_cast<unsigned char>(pieces[i + 3].empty() ? 0 : pieces[i + 3][0]);
    bool listed = false;
    for (const FleetPrinter& earlier : printers) listed = listed || utf8::EqualNoCase(earlier.printer, p.printer);
    if (!p.printer.empty() && !p.model.empty() && !listed) printers.push_back(p);
  }
  return printers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<FleetPrinter> printers;
  size_t line = 0;
  std::string reason;
  if (ParseInventory(text, printers, line, reason)) {
    Check(line == 0);
    bool named = false;
    for (const FleetPrinter& p : printers) named = named || p.NamesPreset();
    for (const FleetPrinter& p : printers) {
      Check(!p.printer.empty() && !p.model.empty());
      Check(p.number >= -1 && p.number <= 255);
      // Where rows name a preset, every row has a desired state.
      Check(!named || p.HasDesiredState());
    }
  } else {
    Check(printers.empty() && line >= 1 && !reason.empty());
  }

  const std::vector<FleetPrinter> written = PrintersOf(text);
  std::vector<FleetPrinter> read;
  Check(ParseInventory(WriteInventory(written), read, line, reason));
  CheckSame(read, written);
  return 0;
}
