// Test help for the end-to-end tests: a printer in the emulator, its model's profile, the real
// program started for them, and the user settings key the program writes.
#pragma once
#include <windows.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EmulatorProcess.h"
#include "ProgramFacts.h"
#include "SettingsFixtures.h"
#include "TrellumProcess.h"

// The program the build made, as a path this process can start.
std::string BuiltTrellumExe();

// The bytes of the select command for a preset as they go out on channel type 1.
std::string SelectFrame(int number);

// Column widths in the user settings key; -1 for a missing value.
struct StoredWidths {
  long column0 = -1;
  long column1 = -1;
  bool operator==(const StoredWidths& o) const { return column0 == o.column0 && column1 == o.column1; }
};
StoredWidths ReadStoredWidths();
void WriteStoredWidths(DWORD column0, DWORD column1);
void DeleteStoredWidths();

// One printer served by the emulator, a model of its own in the profile store, and the program
// started for that printer and model.
class EndToEndTest : public ::testing::Test {
 protected:
  // printerLines follow the printer file's "printer" line; profileLines follow the model's
  // section header. The printer's name is unique to the test unless one is given.
  void ServePrinter(const std::string& printerLines, const std::string& profileLines,
                    const std::vector<std::string>& emulatorOptions = {}, const std::string& printer = {});
  bool StartProgram() { return program_.StartFor(printer_, "LPT1:", profile_->model()); }
  // The main dialog, once it is on screen; fails the test when it does not come.
  HWND WaitForDialog();
  // The bytes the printer received on channel type 1 (where the select command goes).
  std::string SelectChannelLog() const { return emulator_.readLog(1); }

  std::string printer_;
  std::unique_ptr<ProfileFixture> profile_;
  EmulatorProcess emulator_;
  TrellumProcess program_{BuiltTrellumExe()};
};

// A printer with presets of every kind: defined and available (1, 6), two marked current (1 and
// 2: the later one is chosen), undefined (3), unavailable (4), and one whose reply holds no
// record (5, by the fault no-cm-at=5). Preset 6 has a label in the profile and a per-cent sign.
extern const char* const kMixedPrinter;
extern const char* const kMixedProfile;
extern const std::vector<std::string> kMixedFaults;
