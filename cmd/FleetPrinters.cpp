// FleetPrinters: the printers a fleet run works on: an inventory file's, or every printer of
// this machine whose driver is a model of the profile store.
#include "cmd/FleetPrinters.h"

#include <windows.h>
#include <winspool.h>

#include <algorithm>

#include "platform/RegKey.h"
#include "platform/TextFile.h"
#include "platform/Unicode.h"
#include "settings/Profile.h"

namespace {

int ReadInventory(const std::string& path, std::vector<FleetPrinter>& printers, std::string& error) {
  const std::string name = "the inventory \"" + path + "\"";
  platform::TextFile file;
  if (DWORD failure = file.Open(path.c_str())) {
    error = name + " cannot be read (system error " + std::to_string(failure) + ")";
    return ExitUsage;
  }
  // Whole, so that a quoted field keeps its line breaks exactly.
  std::string text;
  if (file.ReadRest(text) == platform::TextFile::Read::Error) {
    error = name + " cannot be read to its end";
    return ExitUsage;
  }
  size_t bad = 0;
  std::string reason;
  if (!ParseInventory(text, printers, bad, reason)) {
    error = name + ", line " + std::to_string(bad) + ": " + reason;
    return ExitUsage;
  }
  return ExitDone;
}

// An inventory that names each printer's preset and a command that names one are two answers.
int CheckDesiredState(const CmdArguments& args, const std::vector<FleetPrinter>& printers, std::string& error) {
  const bool desired = !printers.empty() && std::all_of(printers.begin(), printers.end(),
                                                        [](const FleetPrinter& p) { return p.HasDesiredState(); });
  const bool choosing = args.verb == CmdVerb::Select || args.verb == CmdVerb::Ensure;
  if (desired && choosing && !args.TakesOwnPresets()) {
    error = "the inventory \"" + args.inventoryFile +
            "\" names each printer's preset (columns number and name): give no /N or /NAME";
    return ExitUsage;
  }
  if (!desired && args.TakesOwnPresets()) {
    error = "the preset number is missing (/N, or /NAME for its name), and the inventory \"" + args.inventoryFile +
            "\" names no preset (columns number and name)";
    return ExitUsage;
  }
  return ExitDone;
}

std::string Text(const wchar_t* text) { return text ? platform::Utf8(text) : std::string(); }

}  // namespace

std::vector<InstalledPrinter> ListInstalledPrinters() {
  std::vector<InstalledPrinter> installed;
  const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
  DWORD needed = 0;
  DWORD count = 0;
  // Ask, then fetch; the list may grow between the two calls.
  std::vector<BYTE> buffer;
  for (int attempt = 0; attempt < 3; ++attempt) {
    buffer.resize(needed);
    if (::EnumPrintersW(flags, nullptr, 2, buffer.empty() ? nullptr : buffer.data(), needed, &needed, &count)) break;
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) return installed;
    count = 0;
  }
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) {
    installed.push_back({Text(info[i].pPrinterName), Text(info[i].pPortName), Text(info[i].pDriverName)});
  }
  return installed;
}

std::vector<std::string> ListProfileModels() {
  std::vector<std::string> models;
  platform::RegKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, Profile::kStoreKey, KEY_QUERY_VALUE) != ERROR_SUCCESS) return models;
  // A value name has at most 16383 characters.
  std::vector<wchar_t> name(16384);
  for (DWORD i = 0;; ++i) {
    DWORD length = static_cast<DWORD>(name.size());
    const LONG result = ::RegEnumValueW(key.get(), i, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (result == ERROR_NO_MORE_ITEMS) break;
    if (result != ERROR_SUCCESS) continue;
    models.push_back(platform::Utf8(std::wstring_view(name.data(), length)));
  }
  return models;
}

int LoadFleetPrinters(const CmdArguments& args, std::vector<FleetPrinter>& printers, std::string& error) {
  if (!args.inventoryFile.empty()) {
    if (int code = ReadInventory(args.inventoryFile, printers, error)) return code;
    return CheckDesiredState(args, printers, error);
  }
  printers = ChooseKnownPrinters(ListInstalledPrinters(), ListProfileModels());
  return ExitDone;
}
