// RequestParser: the three ways commands travel, and resynchronising after bytes that fit none.
#include "emulator/RequestParser.h"

#include <algorithm>

namespace {

// Cuts a channel's byte stream into commands. Feed appends to a buffer and repeatedly tries the
// form its channel type uses, with TakeCommand reading the command itself in all three. Each try
// either consumes bytes, waits for more, or rejects the first byte. The buffer and the remote mode
// persist between calls, so a cut stream resumes where it stopped.
bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }
unsigned Byte(const std::string& s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

// The explicit length is needed because the text contains 00 bytes, where a plain C string would
// end.
const std::string kEnterRemote("\x1B\x28\x52\x08\x00\x00REMOTE1", 13);
const std::string kLeaveRemote("\x1B\x00\x00\x00", 4);

}  // namespace

RequestParser::Step RequestParser::TakeCommand(const std::string& bytes, std::size_t at, Command& command,
                                               std::size_t& used) {
  std::size_t available = bytes.size() - at;
  // Letters are checked as soon as they arrive, so a wrong byte is skipped without waiting for
  // four.
  if (available >= 1 && !IsCapital(bytes[at])) return Step::Skip;
  if (available >= 2 && !IsCapital(bytes[at + 1])) return Step::Skip;
  if (available < 4) return Step::NeedMore;
  // The bytes 43 4D 02 00 01 05 give a count of 2 and use 6 bytes.
  std::size_t count = Byte(bytes, at + 2) | (Byte(bytes, at + 3) << 8);
  if (available < 4 + count) return Step::NeedMore;
  command.name = bytes.substr(at, 2);
  command.params = bytes.substr(at + 4, count);
  used = 4 + count;
  return Step::Done;
}

RequestParser::Step RequestParser::TakeFrame(std::vector<Command>& out, std::size_t& used) {
  if (Byte(buffer_, 0) != 0x03) return Step::Skip;
  if (buffer_.size() < 4) return Step::NeedMore;
  std::size_t length = (Byte(buffer_, 1) << 8) | Byte(buffer_, 2);
  // The length includes the 00, so it is at least 1; this also keeps length - 1 from wrapping.
  if (Byte(buffer_, 3) != 0x00 || length == 0) return Step::Skip;
  if (buffer_.size() < 3 + length) return Step::NeedMore;
  // The frame holds whole commands; what is left over in it is skipped.
  std::string inner = buffer_.substr(4, length - 1);
  std::size_t at = 0;
  while (at < inner.size()) {
    Command command;
    std::size_t n = 0;
    // A command cut off by the frame's end is not continued in the next frame.
    if (TakeCommand(inner, at, command, n) != Step::Done) {
      skipped_ += inner.size() - at;
      break;
    }
    out.push_back(command);
    at += n;
  }
  used = 3 + length;
  return Step::Done;
}

RequestParser::Step RequestParser::TakeRemote(std::vector<Command>& out, std::size_t& used) {
  if (Byte(buffer_, 0) == 0x1B) {
    const std::string& expected = remote_ ? kLeaveRemote : kEnterRemote;
    // Comparing only what has arrived rejects a wrong sequence early.
    std::size_t n = std::min(buffer_.size(), expected.size());
    if (buffer_.compare(0, n, expected, 0, n) != 0) return Step::Skip;
    if (n < expected.size()) return Step::NeedMore;
    remote_ = !remote_;
    used = expected.size();
    return Step::Done;
  }
  if (!remote_) return Step::Skip;
  Command command;
  Step step = TakeCommand(buffer_, 0, command, used);
  if (step == Step::Done) {
    command.remote = true;
    out.push_back(command);
  }
  return step;
}

std::vector<RequestParser::Command> RequestParser::Feed(const std::string& bytes) {
  buffer_ += bytes;
  std::vector<Command> out;
  while (!buffer_.empty()) {
    std::size_t used = 0;
    Step step;
    if (type_ == kChannelCommandRaw) {
      Command command;
      step = TakeCommand(buffer_, 0, command, used);
      if (step == Step::Done) out.push_back(command);
    } else if (type_ == kChannelCommand) {
      step = TakeFrame(out, used);
    } else {
      step = TakeRemote(out, used);
    }
    if (step == Step::NeedMore) break;
    // Dropping one byte and retrying finds the next command start.
    if (step == Step::Skip) {
      ++skipped_;
      used = 1;
    }
    buffer_.erase(0, used);
  }
  return out;
}
