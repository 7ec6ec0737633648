// Printer: requests, selects, the reply format and the state file.
#include "emulator/Printer.h"

#include <algorithm>
#include <cstdio>

#include "emulator/AtomicFile.h"
#include "emulator/TextNumber.h"

namespace {

// Turns the bytes of each send into an outcome. OnData numbers the send, applies the faults set
// for that number, and passes the commands its session's parser completes to Execute, which
// gathers replies and notes. A record request is answered at once, while a select takes two
// commands: CN leaves a number in the session and SV applies it. The mutex guards the preset
// states and the request counter. It is not recursive, so Find, Select, CurrentLocked and
// SaveState leave locking to their callers, while Record and Current lock for themselves.
bool IsCommandChannel(std::uint32_t type) {
  return type == RequestParser::kChannelCommandRaw || type == RequestParser::kChannelCommand;
}

std::string Hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

}  // namespace

Printer::Printer(PrinterConfig config, std::string stateFile)
    : config_(std::move(config)), stateFile_(std::move(stateFile)) {}

PrinterConfig::Preset* Printer::Find(int number) {
  for (auto& p : config_.presets) {
    if (p.number == number) return &p;
  }
  return nullptr;
}

// The search itself changes nothing, so casting const away here is harmless and both overloads
// share one loop.
const PrinterConfig::Preset* Printer::Find(int number) const { return const_cast<Printer*>(this)->Find(number); }

// Type 0x10010003 with status 1 becomes 03 00 01 10 01 00 00 00. No lock is taken, because
// channels do not change after construction.
std::string Printer::ChannelRecords() const {
  std::string records;
  for (const auto& c : config_.channels) {
    for (int i = 0; i < 4; ++i) records += static_cast<char>((c.type >> (8 * i)) & 0xFF);
    records += static_cast<char>(c.status & 0xFF);
    records += static_cast<char>(c.status >> 8);
    records += std::string(2, '\0');
  }
  return records;
}

bool Printer::Opens(std::uint32_t type) const {
  // Refusals are checked first, so a type can appear in the channel list and still not open.
  for (auto refused : config_.faults.refusedOpens) {
    if (refused == type) return false;
  }
  for (const auto& c : config_.channels) {
    if (c.type == type) return true;
  }
  return false;
}

// The server asks this before Opens, so a type that is both hung and refused hangs.
bool Printer::HangsOpen(std::uint32_t type) const {
  const auto& hung = config_.faults.hungOpens;
  return std::find(hung.begin(), hung.end(), type) != hung.end();
}

std::string Printer::Record(int number) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Starting from zeros supplies the name's padding, bytes 23 to 27, and the state 0 of an
  // undefined preset.
  std::string record(kRecordSize, '\0');
  record[0] = static_cast<char>(number & 0xFF);
  const PrinterConfig::Preset* p = Find(number);
  if (!p) return record;
  // Replacing as many bytes as are inserted keeps the record at 29 bytes. The name must fit in 20
  // bytes, as the printer file's check ensures, or it would run into the path at offset 21.
  record.replace(1, p->name.size(), p->name);
  record[21] = static_cast<char>((p->path >> 8) & 0xFF);
  record[22] = static_cast<char>(p->path & 0xFF);
  record[28] = static_cast<char>(p->state);
  return record;
}

int Printer::Current() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return CurrentLocked();
}

// The caller holds mutex_.
int Printer::CurrentLocked() const {
  for (const auto& p : config_.presets) {
    if (p.state == 1) return p.number;
  }
  return 0;
}

// The bytes 01 41 22 become 01 "A""": one hexadecimal byte, then a quoted run whose quote is
// doubled.
std::string Printer::Notation(const std::string& bytes) {
  std::string text;
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (!text.empty()) text += ' ';
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x20 || c > 0x7E) {
      text += Hex(c, 2);
      ++i;
      continue;
    }
    text += '"';
    // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it is
    // unsigned they fail the second. Either way they end the run.
    for (; i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x7E; ++i) {
      text += bytes[i];
      if (bytes[i] == '"') text += '"';
    }
    text += '"';
  }
  return text;
}

std::string Printer::Reply(std::uint32_t type, const std::string& record) {
  std::string body = "CM:" + Notation(record) + ";\x0C";
  if (type == RequestParser::kChannelCommandRaw) return "OK\r\n" + body;
  if (type != RequestParser::kChannelCommand) return std::string();
  // The frame's length counts the 00 after it and the body; only 16 bits of it travel.
  std::size_t length = body.size() + 1;
  // An empty record gives a body of 5 bytes ("CM:", ";" and 0C), so length is 6 and the header is
  // 03 00 06 00.
  std::string header = {'\x03', static_cast<char>((length >> 8) & 0xFF), static_cast<char>(length & 0xFF), '\0'};
  return header + body;
}

std::string Printer::ReplyFor(std::uint32_t type, int number, int request) const {
  const Faults& f = config_.faults;
  // The empty string is still queued as a reply, so the library receives a reply frame without
  // content; silentFrom in Execute sends no frame.
  if (f.emptyAt == request) return std::string();
  if (f.noCmAt == request) {
    std::string reply = Reply(type, std::string());
    // The search succeeds because Execute calls this for the two command channel types only, and
    // Reply writes "CM:" for both.
    auto at = reply.find("CM:");
    // The replacement is also three bytes long, so the length already in the frame header stays
    // right.
    return reply.replace(at, 3, "NG ");
  }
  return Reply(type, Record(number));
}

void Printer::Execute(Session& session, const RequestParser::Command& command, int request, Outcome& outcome) {
  const std::string& p = command.params;
  bool commandChannel = IsCommandChannel(session.type);
  if (command.name == "CM" && commandChannel && p.size() == 2 && p[0] == '\x01') {
    if (config_.faults.silentFrom != 0 && request >= config_.faults.silentFrom) return;
    int number = static_cast<unsigned char>(p[1]);
    // Record() takes the lock itself; the reply is built without holding it.
    outcome.replies.push_back(ReplyFor(session.type, number, request));
    return;
  }
  // The parser sets remote only on channel types other than the two command channels, so a select
  // cannot arrive on those two.
  if (command.name == "CN" && command.remote && p.size() == 2 && p[0] == '\0') {
    session.pendingSelect = static_cast<unsigned char>(p[1]);
    return;
  }
  if (command.name == "SV" && command.remote && p.empty() && session.pendingSelect >= 0) {
    int number = session.pendingSelect;
    // The number is used up even if the select fails; a second SV without a new CN is noted as
    // ignored.
    session.pendingSelect = -1;
    // One lock spans the check, the change and the file write, so selects from two connections
    // cannot leave the file behind the presets.
    std::lock_guard<std::mutex> lock(mutex_);
    std::string error;
    // A preset of state 0 counts as undefined, just as Record reports an undefined one with state
    // 0.
    if (number != 0 && (!Find(number) || Find(number)->state == 0)) {
      // Selecting the preset that is already current writes nothing. If the write fails, the new
      // selection stays in memory and the error becomes a note.
      outcome.notes.push_back("SV ignored: preset " + std::to_string(number) + " is not defined");
    } else if (Select(number) && !SaveState(error)) {
      outcome.notes.push_back(error);
    }
    return;
  }
  outcome.notes.push_back("ignored command " + Notation(command.name) + " with " + std::to_string(p.size()) +
                          " parameter bytes" + (command.remote ? " in remote mode" : "") + " on channel type 0x" +
                          Hex(session.type, 8));
}

Printer::Outcome Printer::OnData(Session& session, const std::string& bytes) {
  Outcome outcome;
  int request;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The count covers sends on all connections and starts at 1. Commands completed by the same
    // send share its number. The lock ends with this block because Execute locks again.
    request = ++requests_;
  }
  // Both faults return before Feed, so the bytes of a refused or dropped send never reach the
  // parser.
  if (config_.faults.sendFailAt == request) {
    outcome.answer = Outcome::Answer::Refuse;
    return outcome;
  }
  if (config_.faults.dropAt == request) {
    outcome.answer = Outcome::Answer::Drop;
    return outcome;
  }
  // The parser's count runs for the whole session; the difference is what this send added.
  std::size_t skippedBefore = session.parser.Skipped();
  for (const auto& command : session.parser.Feed(bytes)) Execute(session, command, request, outcome);
  if (session.parser.Skipped() != skippedBefore) {
    outcome.notes.push_back("skipped " + std::to_string(session.parser.Skipped() - skippedBefore) +
                            " bytes that start no command");
  }
  return outcome;
}

bool Printer::Select(int number) {
  // Preset 0 is the printer's plain state: selecting it leaves no stored preset current.
  PrinterConfig::Preset* chosen = number == 0 ? nullptr : Find(number);
  if (chosen && chosen->state == 1) return false;
  bool changed = chosen != nullptr;
  // With preset 1 current, choosing 2 sets preset 1 to state 2 and preset 2 to state 1. Choosing 0
  // only does the first step, and choosing 0 again returns false.
  for (auto& p : config_.presets) {
    if (p.state != 1) continue;
    p.state = 2;
    changed = true;
  }
  if (chosen) chosen->state = 1;
  return changed;
}

// The caller holds mutex_, since CurrentLocked reads the presets.
bool Printer::SaveState(std::string& error) const {
  if (stateFile_.empty()) return true;
  return AtomicFile::Write(stateFile_, "current " + std::to_string(CurrentLocked()) + "\n", error);
}

bool Printer::LoadState(std::string& error) {
  // A missing file is no error; the states from the configuration stand.
  if (stateFile_.empty() || !AtomicFile::Exists(stateFile_)) return true;
  std::string text;
  if (!AtomicFile::Read(stateFile_, text, error)) return false;
  std::uint32_t number = 0;
  auto end = text.find_last_not_of("\r\n");
  std::string line = text.substr(0, end == std::string::npos ? 0 : end + 1);
  // A line shorter than "current " fails the comparison first, so substr(8) is never asked to
  // start beyond its end.
  if (line.compare(0, 8, "current ") != 0 || !TextNumber::Parse(line.substr(8), 255, number)) {
    error = stateFile_ + ":1: expected 'current N' with a preset number";
    return false;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (number != 0 && !Find(static_cast<int>(number))) {
    error = stateFile_ + ":1: preset " + std::to_string(number) + " is not defined in the printer file";
    return false;
  }
  // The result is not needed, as the number came from the file and need not be saved again.
  // "current 0" clears a current preset set by the configuration.
  Select(static_cast<int>(number));
  return true;
}
