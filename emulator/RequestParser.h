// RequestParser: the remote commands in the byte stream of one channel, as the printer reads them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A command is two capital letters, the parameter count (2 bytes, low byte first) and the
// parameters. How commands travel depends on the channel type:
//   0x10010003  bare, one after another
//   0x10000003  each frame: 03, length (2 bytes, high byte first, counting the next 00 and the
//               commands), 00, commands
//   other types the remote-mode envelope: 1B 28 52 08 00 00 "REMOTE1" enters remote mode,
//               commands follow, 1B 00 00 00 leaves it
// The stream may be cut anywhere between sends; an incomplete command waits for the rest. Bytes
// that cannot start a command are skipped and counted.
class RequestParser {
 public:
  struct Command {
    std::string name;
    std::string params;
    bool remote = false;  // it arrived inside the remote-mode envelope
  };

  static constexpr std::uint32_t kChannelCommandRaw = 0x10010003;
  static constexpr std::uint32_t kChannelCommand = 0x10000003;

  explicit RequestParser(std::uint32_t typeCode) : type_(typeCode) {}

  // Takes the next bytes of the stream; returns the commands they complete, in order.
  std::vector<Command> Feed(const std::string& bytes);
  // How many bytes were skipped so far because they could not start a command.
  std::size_t Skipped() const { return skipped_; }

 private:
  enum class Step { Done, NeedMore, Skip };
  // One command at the start of bytes: Done with its length in used, NeedMore or Skip.
  static Step TakeCommand(const std::string& bytes, std::size_t at, Command& command, std::size_t& used);
  Step TakeFrame(std::vector<Command>& out, std::size_t& used);
  Step TakeRemote(std::vector<Command>& out, std::size_t& used);

  std::uint32_t type_;
  std::string buffer_;
  bool remote_ = false;
  std::size_t skipped_ = 0;
};
