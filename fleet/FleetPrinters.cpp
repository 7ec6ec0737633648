// FleetPrinters: the printers a fleet run works on: an inventory file's, or every printer of
// this machine whose driver is a model of the profile store.
#include "fleet/FleetPrinters.h"

#include <windows.h>
#include <winspool.h>

#include <algorithm>

#include "platform/Library.h"
#include "platform/RegKey.h"
#include "platform/TextFile.h"
#include "platform/Thread.h"
#include "platform/Unicode.h"
#include "settings/Profile.h"

namespace {

// Each failure here becomes ExitUsage with one line that begins with the file's name. An inventory
// without printers is no failure at this point: LoadFleetPrinters gives that its own code.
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
  // all_of holds for an empty list, hence the test before it. One row without a preset is enough
  // to make the whole inventory count as naming none.
  const bool desired = !printers.empty() && std::all_of(printers.begin(), printers.end(),
                                                        [](const FleetPrinter& p) { return p.HasDesiredState(); });
  const bool choosing = args.verb == CmdVerb::Select || args.verb == CmdVerb::Ensure;
  // Verbs that choose no preset pass: an inventory with preset columns can also serve a list or a
  // current.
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

// The spooler's records may hold null for a string; it becomes an empty one here.
std::string Text(const wchar_t* text) { return text ? platform::Utf8(text) : std::string(); }

}  // namespace

// Empties the list first, so that a failure leaves no old entries in it, and copies each text as
// UTF-8 while the spooler's buffer still exists.
DWORD ListInstalledPrinters(std::vector<InstalledPrinter>& installed) {
  installed.clear();
  // Only /ALL asks the spooler: its library is loaded here, not with every run.
  platform::Library winspool;
  if (DWORD error = winspool.LoadFromSystemFolder("winspool.drv")) return error;
  const auto enumPrinters = reinterpret_cast<decltype(&::EnumPrintersW)>(
      reinterpret_cast<void*>(::GetProcAddress(winspool.get(), "EnumPrintersW")));
  if (!enumPrinters) return ERROR_PROC_NOT_FOUND;
  const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
  DWORD needed = 0;
  DWORD count = 0;
  // Ask, then fetch; the list may grow between the two calls.
  std::vector<BYTE> buffer;
  // The first call has no buffer and learns the size, the second fetches, and a third serves a
  // list that grew in between. If that one is too small as well, its error is returned. With no
  // printers the first call succeeds at once with count 0, and the empty buffer is never read.
  for (int attempt = 0;; ++attempt) {
    buffer.resize(needed);
    if (enumPrinters(flags, nullptr, 2, buffer.empty() ? nullptr : buffer.data(), needed, &needed, &count)) break;
    const DWORD error = ::GetLastError();
    // An error code of 0 would read as success to the caller, so it is replaced by a general
    // failure.
    if (error != ERROR_INSUFFICIENT_BUFFER || attempt == 2) return error ? error : ERROR_GEN_FAILURE;
    count = 0;
  }
  // The string pointers of these records point into the same buffer, which must stay unchanged
  // until the loop has copied them.
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) {
    installed.push_back({Text(info[i].pPrinterName), Text(info[i].pPortName), Text(info[i].pDriverName)});
  }
  return 0;
}

// The models are the names of the store key's values; their data is not read.
DWORD ListProfileModels(std::vector<std::string>& models) {
  models.clear();
  platform::RegKey key;
  if (LONG result = key.Open(HKEY_LOCAL_MACHINE, Profile::kStoreKey, KEY_QUERY_VALUE)) {
    return static_cast<DWORD>(result);
  }
  // A value name has at most 16383 characters.
  std::vector<wchar_t> name(16384);
  for (DWORD i = 0;; ++i) {
    // The call takes the buffer's capacity in length and leaves the name's length there, without
    // the terminator. It must be set anew for each value, or a short name would limit the next
    // one.
    DWORD length = static_cast<DWORD>(name.size());
    const LONG result = ::RegEnumValueW(key.get(), i, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (result == ERROR_NO_MORE_ITEMS) break;
    if (result != ERROR_SUCCESS) continue;
    models.push_back(platform::Utf8(std::wstring_view(name.data(), length)));
  }
  return 0;
}

// An inventory file decides alone; only without one are the spooler and the profile store asked.
// Testing the code of ReadInventory as a condition relies on ExitDone being 0.
int LoadFleetPrinters(const CmdArguments& args, std::vector<FleetPrinter>& printers, std::string& error) {
  if (!args.inventoryFile.empty()) {
    if (int code = ReadInventory(args.inventoryFile, printers, error)) return code;
    if (printers.empty()) {
      error = "the inventory \"" + args.inventoryFile + "\" lists no printer; nothing was done";
      return ExitNoPrinters;
    }
    return CheckDesiredState(args, printers, error);
  }
  std::vector<InstalledPrinter> installed;
  if (DWORD failure = ListInstalledPrinters(installed)) {
    error = "the system's printer list could not be read (system error " + std::to_string(failure) + ")";
    return ExitNoPrinterList;
  }
  std::vector<std::string> models;
  if (DWORD failure = ListProfileModels(models)) {
    error = std::string("the profile store HKEY_LOCAL_MACHINE\\") + Profile::kStoreKey +
            " could not be read (system error " + std::to_string(failure) + ")";
    return ExitNoPrinterList;
  }
  printers = ChooseKnownPrinters(installed, models);
  if (printers.empty()) {
    // The count separates a machine without printers (0 listed) from one whose printers, say 5,
    // all have drivers unknown to the store.
    error = "no printer of this machine has a model of the profile store (" + std::to_string(installed.size()) +
            " printers listed); nothing was done";
    return ExitNoPrinters;
  }
  return ExitDone;
}

// Shared by the reading thread and the PrinterListRead. The thread fills the other members before
// it sets done, and they may be read only after that, so no lock is needed. A null done means that
// the list was read without a thread.
struct PrinterListRead::Outcome {
  platform::Handle done;
  int code = ExitDone;
  std::vector<FleetPrinter> printers;
  std::string error;
};

// The arguments are captured by copy, because the thread may still use them after the caller's are
// gone.
PrinterListRead::PrinterListRead(const CmdArguments& args)
    : PrinterListRead([args](std::vector<FleetPrinter>& printers, std::string& error) {
        return LoadFleetPrinters(args, printers, error);
      }) {}

PrinterListRead::PrinterListRead(Load load) : m_outcome(std::make_shared<Outcome>()) {
  m_outcome->done.reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  // The thread owns a share of the outcome: it may outlive this object and the run.
  auto read = [outcome = m_outcome, load = std::move(load)] {
    // The result is stored before the event is set: whoever sees the event sees the whole list.
    outcome->code = load(outcome->printers, outcome->error);
    if (outcome->done) ::SetEvent(outcome->done.get());
    return DWORD{0};
  };
  // Without an event nobody could learn of the thread's end, so none is started then. Resetting
  // done before the read makes Wait return true from then on. In this case the constructor itself
  // blocks until the list is read.
  if (!m_outcome->done || platform::Thread::StartDetached(read) != 0) {
    // No thread to spare: the list is read here, as the run's first step.
    m_outcome->done.reset();
    read();
  }
}

// The event is a manual-reset one, so once the list is in, each later Wait succeeds too; 0 ms
// merely asks.
bool PrinterListRead::Wait(DWORD ms) const {
  return !m_outcome->done || ::WaitForSingleObject(m_outcome->done.get(), ms) == WAIT_OBJECT_0;
}

// Call it after Wait has returned true, since until then the thread may be writing these members.
// It moves the list and the error out, so it is meant for one call.
int PrinterListRead::Take(std::vector<FleetPrinter>& printers, std::string& error) {
  printers = std::move(m_outcome->printers);
  error = std::move(m_outcome->error);
  return m_outcome->code;
}
