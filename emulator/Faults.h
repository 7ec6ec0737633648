// Faults: the misbehaviour a printer of the emulator shows on demand, for tests and demonstrations.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Requests are counted per printer from 1: every send that arrives on any of its channels is
// one request. A number of 0 switches a fault off.
struct Faults {
  int delayMs = 0;                          // each reply comes this long after the previous one (or its request)
  int silentFrom = 0;                       // no reply to request k and later
  int dropAt = 0;                           // the connection is closed when request k arrives
  int noCmAt = 0;                           // the reply to request k holds no "CM:"
  int emptyAt = 0;                          // the reply to request k is empty (0 bytes)
  int sendFailAt = 0;                       // request k is refused: the library's send fails
  bool listFails = false;                   // the channel list is refused
  int listDelayMs = 0;                      // the channel list comes this long after it was asked for
  std::vector<std::uint32_t> refusedOpens;  // channel types whose open is refused
  std::vector<std::uint32_t> hungOpens;     // channel types whose open is never answered

  // Applies one fault written as "name" or "name=value" (see Help). False with a message in
  // error when the text names no fault or its value is out of range.
  bool Set(const std::string& faultText, std::string& error);
  // One line per fault, for --help and the documentation.
  static const char* Help();
};
