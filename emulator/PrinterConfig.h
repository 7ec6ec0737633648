// PrinterConfig: one printer of the emulator as its printer file describes it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "emulator/Faults.h"

// A printer file is text in code page 932 (Shift-JIS), one statement a line; '#' starts a
// comment line. Numbers are decimal or 0x-hexadecimal. Text in double quotes may hold spaces; a
// doubled double quote stands for one.
//
//   printer "NAME"                       the printer's name (required, once)
//   channel TYPE STATUS                  one channel record, in list order
//   preset N name="..." path=P state=S   one preset: number 0-255, a name of up to 20 bytes,
//                                        paper feed path code 0-0xFFFF, state byte 0-255
//                                        (each attribute optional: name "", path 0, state 2)
//   current N                            preset N is current: its state becomes 1, and any
//                                        other preset of state 1 becomes 2
//   fault FAULT                          a fault, as Faults::Set reads it
class PrinterConfig {
 public:
  struct Channel {
    std::uint32_t type = 0;
    std::uint16_t status = 0;
  };
  struct Preset {
    int number = 0;
    std::string name;
    int path = 0;
    int state = 2;
  };

  // Reads a printer file. False with "FILE:LINE: what is wrong" in error.
  static bool Parse(const std::string& text, const std::string& fileName, PrinterConfig& config, std::string& error);

  std::string name;
  std::vector<Channel> channels;
  std::vector<Preset> presets;  // in file order, numbers unique
  Faults faults;

  static constexpr std::size_t kNameBytes = 20;
};
