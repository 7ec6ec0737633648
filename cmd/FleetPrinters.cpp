// FleetPrinters: the printers a fleet run works on: an inventory file's, or every printer of
// this machine whose driver is a model of the profile store.
#include "cmd/FleetPrinters.h"

#include <windows.h>
#include <winspool.h>

#include "platform/Library.h"
#include "platform/RegKey.h"
#include "platform/TextFile.h"
#include "platform/Unicode.h"
#include "settings/Profile.h"

namespace {

// Reads the whole file first and parses it afterwards, so a read error is reported before any row
// is judged. Each failure leaves one line in error and returns ExitUsage.
int ReadInventory(const std::string& path, std::vector<FleetPrinter>& printers, std::string& error) {
  const std::string name = "the inventory \"" + path + "\"";
  platform::TextFile file;
  if (DWORD failure = file.Open(path.c_str())) {
    error = name + " cannot be read (system error " + std::to_string(failure) + ")";
    return ExitUsage;
  }
  std::string text;
  std::string line;
  size_t number = 0;
  for (;;) {
    const platform::TextFile::Read read = file.ReadLine(line);
    if (read == platform::TextFile::Read::End) break;
    ++number;
    if (read == platform::TextFile::Read::Error) {
      error = name + ", line " + std::to_string(number) + ": the line cannot be read";
      return ExitUsage;
    }
    // Every line read goes back in with a plain "\n", the last one too, so that the number
    // ParseInventory puts in bad can be reported as a line of the file.
    text += line + "\n";
  }
  size_t bad = 0;
  std::string reason;
  if (!ParseInventory(text, printers, bad, reason)) {
    error = name + ", line " + std::to_string(bad) + ": " + reason;
    return ExitUsage;
  }
  return ExitDone;
}

std::string Text(const wchar_t* text) { return text ? platform::Utf8(text) : std::string(); }

}  // namespace

// Any failure on the way, from loading the library to an unexpected spooler error, gives an empty
// list and no message.
std::vector<InstalledPrinter> ListInstalledPrinters() {
  std::vector<InstalledPrinter> installed;
  // Only /ALL asks the spooler: its library is loaded here, not with every run.
  platform::Library winspool;
  if (winspool.LoadFromSystemFolder("winspool.drv") != 0) return installed;
  const auto enumPrinters = reinterpret_cast<decltype(&::EnumPrintersW)>(
      reinterpret_cast<void*>(::GetProcAddress(winspool.get(), "EnumPrintersW")));
  if (!enumPrinters) return installed;
  const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
  DWORD needed = 0;
  DWORD count = 0;
  // Ask, then fetch; the list may grow between the two calls.
  std::vector<BYTE> buffer;
  // The first pass offers no buffer and learns the size in needed, the second fetches, and the
  // third is there for a list that grew in between.
  for (int attempt = 0; attempt < 3; ++attempt) {
    buffer.resize(needed);
    if (enumPrinters(flags, nullptr, 2, buffer.empty() ? nullptr : buffer.data(), needed, &needed, &count)) break;
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) return installed;
    // Without this reset, running out of attempts could leave a count for entries that the buffer
    // does not hold.
    count = 0;
  }
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) {
    // The strings of each entry lie in buffer too, so they are copied out before it goes.
    installed.push_back({Text(info[i].pPrinterName), Text(info[i].pPortName), Text(info[i].pDriverName)});
  }
  return installed;
}

// The models are the names of the key's values; their data is not asked for. A key that cannot be
// opened gives an empty list.
std::vector<std::string> ListProfileModels() {
  std::vector<std::string> models;
  platform::RegKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, Profile::kStoreKey, KEY_QUERY_VALUE) != ERROR_SUCCESS) return models;
  // A value name has at most 16383 characters.
  std::vector<wchar_t> name(16384);
  for (DWORD i = 0;; ++i) {
    // The call overwrites length with the name's own length, so it is set again on each pass;
    // otherwise a 5-character name would leave the next one room for only 5.
    DWORD length = static_cast<DWORD>(name.size());
    const LONG result = ::RegEnumValueW(key.get(), i, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (result == ERROR_NO_MORE_ITEMS) break;
    if (result != ERROR_SUCCESS) continue;
    models.push_back(platform::Utf8(std::wstring_view(name.data(), length)));
  }
  return models;
}

int LoadFleetPrinters(const CmdArguments& args, std::vector<FleetPrinter>& printers, std::string& error) {
  if (!args.inventoryFile.empty()) return ReadInventory(args.inventoryFile, printers, error);
  printers = ChooseKnownPrinters(ListInstalledPrinters(), ListProfileModels());
  return ExitDone;
}
