// EmulatorOptions: the emulator's command line.
#pragma once
#include <string>
#include <vector>

struct EmulatorOptions {
  int port = 0;                 // 0: a free port
  std::string portFile;         // written once the emulator listens
  std::string iniFile;          // a ZQAPI.ini mapping every printer to this emulator
  std::string logDir;           // byte logs (ByteLog)
  std::string stateDir;         // DIR/printer<i>.state keeps each printer's current preset
  std::vector<std::string> faults;  // for every printer, after those of its file
  int lifetimeSeconds = 0;      // 0: no bound
  bool watchStdin = false;
  bool help = false;
  std::vector<std::string> printerFiles;

  // False with a message in error for an unknown option, a missing or bad value, or no
  // printer file (unless --help).
  static bool Parse(const std::vector<std::string>& args, EmulatorOptions& options, std::string& error);
  static std::string Usage();
};
