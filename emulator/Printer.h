// Printer: one emulated printer: its channels, presets and faults, and its answers to requests.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "emulator/PrinterConfig.h"
#include "emulator/RequestParser.h"

// Shared by every connection to the printer; each call holds the printer's lock. A select that
// changes the current preset is written to the state file (when there is one) before the call
// returns.
class Printer {
 public:
  // What the emulator does with one send.
  struct Outcome {
    enum class Answer { Accept, Refuse, Drop };
    Answer answer = Answer::Accept;
    std::vector<std::string> replies;  // whole replies, header included, in order
    std::vector<std::string> notes;    // commands that were ignored, and why
  };
  // One open channel: its type, its stream of commands and a select waiting for its "SV".
  struct Session {
    explicit Session(std::uint32_t typeCode) : type(typeCode), parser(typeCode) {}
    std::uint32_t type;
    RequestParser parser;
    int pendingSelect = -1;
  };

  static constexpr std::size_t kRecordSize = 29;

  // stateFile may be empty: the presets then start from the configuration at every start.
  Printer(PrinterConfig config, std::string stateFile);

  // Applies the current preset kept in the state file, if there is one. False with a message
  // naming the file when it exists but cannot be read or names no preset.
  bool LoadState(std::string& error);

  const std::string& Name() const { return config_.name; }
  int DelayMs() const { return config_.faults.delayMs; }
  // The channel list as the library hands it out: 8-byte records, little-endian.
  std::string ChannelRecords() const;
  bool ListFails() const { return config_.faults.listFails; }
  int ListDelayMs() const { return config_.faults.listDelayMs; }
  // False when the printer has no channel of that type or refuses to open it.
  bool Opens(std::uint32_t type) const;
  // True when the open of a channel of that type is never answered.
  bool HangsOpen(std::uint32_t type) const;

  // Handles the bytes of one send on a channel of the session's type.
  Outcome OnData(Session& session, const std::string& bytes);

  // The 29-byte record of a preset: number, name (20 bytes, 00-padded), path code (high byte
  // first), 5 bytes 00, state. A preset not defined has only its number and state 0.
  std::string Record(int number) const;
  // The number of the preset of state 1; 0 (the plain state) when none is.
  int Current() const;

  // The reply to a "CM" request on a channel type: header, "CM:", the record in the command
  // notation, 3B 0C. Empty for a channel type that carries no replies.
  static std::string Reply(std::uint32_t type, const std::string& record);
  // The bytes written in the command notation: printable ASCII in double quotes (a quote
  // doubled), every other byte as two hexadecimal digits, separated by spaces.
  static std::string Notation(const std::string& bytes);

 private:
  PrinterConfig::Preset* Find(int number);
  const PrinterConfig::Preset* Find(int number) const;
  void Execute(Session& session, const RequestParser::Command& command, int request, Outcome& outcome);
  std::string ReplyFor(std::uint32_t type, int number, int request) const;
  // Makes a defined preset current and the others not, or for 0 none; false when nothing
  // changed.
  bool Select(int number);
  int CurrentLocked() const;
  bool SaveState(std::string& error) const;

  mutable std::mutex mutex_;
  PrinterConfig config_;
  std::string stateFile_;
  int requests_ = 0;
};
