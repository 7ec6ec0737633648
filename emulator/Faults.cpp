// Faults: reading the fault notation "name" or "name=value".
#include "emulator/Faults.h"

#include "emulator/TextNumber.h"

// Reads one fault in text form and stores it in the object's fields. Set splits the text at the
// equals sign and then tries three groups in turn: switches without a value, channel types that
// add up in a list, and numbers checked against a table of ranges. A text that is refused changes
// no field. A new fault has to be added to the help text, to Set and to the list of names in its
// last message.
const char* Faults::Help() {
  return "  delay-ms=N        each reply comes N ms after the previous one (or its request)\n"
         "  silent            no reply ever comes (the same as silent-from=1)\n"
         "  silent-from=K     no reply to request K and later\n"
         "  drop-at=K         the connection is closed when request K arrives\n"
         "  no-cm-at=K        the reply to request K holds no \"CM:\"\n"
         "  empty-at=K        the reply to request K is empty (0 bytes)\n"
         "  send-fail-at=K    request K is refused: the library's send fails\n"
         "  refuse-open=TYPE  opening the channel of TYPE is refused (may be repeated)\n"
         "  hang-open=TYPE    opening the channel of TYPE is never answered (may be repeated)\n"
         "  list-fails        the channel list is refused\n"
         "  list-delay-ms=N   the channel list comes N ms after it was asked for\n";
}

bool Faults::Set(const std::string& faultText, std::string& error) {
  auto equals = faultText.find('=');
  // Without an equals sign the position is npos, and substr then gives the whole text. Only the
  // first sign splits, so later ones belong to the value.
  std::string name = faultText.substr(0, equals);
  bool hasValue = equals != std::string::npos;
  std::string value = hasValue ? faultText.substr(equals + 1) : std::string();

  if (name == "silent" || name == "list-fails") {
    // Testing for the sign rather than for an empty value means that "silent=" is refused too.
    if (hasValue) {
      error = "fault '" + name + "' takes no value";
      return false;
    }
    if (name == "silent")
      silentFrom = 1;
    else
      listFails = true;
    return true;
  }
  if (name == "refuse-open" || name == "hang-open") {
    std::uint32_t type = 0;
    if (!TextNumber::Parse(value, 0xFFFFFFFFu, type)) {
      error = "fault '" + name + "' needs a channel type code, e.g. " + name + "=0x10010003";
      return false;
    }
    (name == "refuse-open" ? refusedOpens : hungOpens).push_back(type);
    return true;
  }
  struct Counted {
    const char* name;
    int* field;
    std::uint32_t low;
    std::uint32_t high;
  };
  // The table is built on each call because it holds the addresses of this object's fields.
  // Request numbers start at 1, as requests are counted from 1, so drop-at=0 is refused; delays
  // may be 0 and reach ten minutes (600000 ms).
  const Counted counted[] = {
      {"delay-ms", &delayMs, 0, 600000},          {"silent-from", &silentFrom, 1, 1000000},
      {"drop-at", &dropAt, 1, 1000000},           {"no-cm-at", &noCmAt, 1, 1000000},
      {"empty-at", &emptyAt, 1, 1000000},         {"send-fail-at", &sendFailAt, 1, 1000000},
      {"list-delay-ms", &listDelayMs, 0, 600000},
  };
  for (const auto& c : counted) {
    if (name != c.name) continue;
    std::uint32_t n = 0;
    // Parse is given only the upper bound, so the lower one is checked here.
    if (!TextNumber::Parse(value, c.high, n) || n < c.low) {
      error = "fault '" + name + "' needs a number from " + std::to_string(c.low) + " to " + std::to_string(c.high);
      error += ", e.g. " + name + "=" + std::to_string(c.low == 0 ? 50 : 3);
      return false;
    }
    *c.field = static_cast<int>(n);
    return true;
  }
  error = "unknown fault '" + name +
          "' (known: delay-ms, silent, silent-from, drop-at, no-cm-at, empty-at, "
          "send-fail-at, refuse-open, hang-open, list-fails, list-delay-ms)";
  return false;
}
