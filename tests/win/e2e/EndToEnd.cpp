// Test help for the end-to-end tests: a printer in the emulator, its model's profile, the real
// program started for them, and the user settings key the program writes.
#include "EndToEnd.h"

#include "platform/RegKey.h"

namespace {

// Prepares what an end-to-end test needs around the real program. ServePrinter starts the emulator
// with a printer description and then creates the profile; only after it can the fixture's
// StartProgram run, as that uses both the printer's name and the profile's model. WaitForDialog
// then finds the program's window. The width functions read, write and delete two values under one
// user registry key, and a global test environment saves these before the first test and puts them
// back after the last.
constexpr const char* kSettingsKey = "Software\\MORAV\\ZQPrinter\\Trellum";

// Every test of the prefix shares the user settings key: keep the widths it held before.
class SettingsKeyEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { saved_ = ReadStoredWidths(); }
  void TearDown() override {
    // Deleting first makes a value that was missing before the tests missing again. With saved
    // widths 120 and -1, only Column0 is written back.
    DeleteStoredWidths();
    platform::RegKey key;
    if (key.Create(HKEY_CURRENT_USER, kSettingsKey, KEY_SET_VALUE) != ERROR_SUCCESS) return;
    if (saved_.column0 >= 0) key.SetValue("Column0", REG_DWORD, &saved_.column0, sizeof(DWORD));
    if (saved_.column1 >= 0) key.SetValue("Column1", REG_DWORD, &saved_.column1, sizeof(DWORD));
  }

 private:
  StoredWidths saved_;
};

// Runs during static initialisation, so the environment is known before the tests start.
// GoogleTest takes ownership of the object and deletes it.
[[maybe_unused]] const auto* const kSettingsEnvironment =
    ::testing::AddGlobalTestEnvironment(new SettingsKeyEnvironment);

long ReadWidth(const platform::RegKey& key, const char* name) {
  DWORD value = 0;
  DWORD size = sizeof value;
  // A value of another size than a DWORD counts as missing, just like one that cannot be read.
  if (key.QueryValue(name, &value, size) != ERROR_SUCCESS || size != sizeof value) return -1;
  return static_cast<long>(value);
}

}  // namespace

const char* const kMixedPrinter =
    "channel 0x10010003 1\n"
    "channel 0x10000003 1\n"
    "channel 1 1\n"
    "preset 1 name=\"納品書\" path=1 state=1\n"
    "preset 2 name=\"請求書\" path=3 state=1\n"
    "preset 3 name=\"\" state=0\n"
    "preset 4 name=\"宛名ラベル\" path=4 state=3\n"
    "preset 5 name=\"短い応答\" path=1 state=2\n"
    "preset 6 name=\"見積%1書\" path=2 state=2\n";

const char* const kMixedProfile =
    "SlipMax=6\r\n"
    "PrnDll=\"TrellumDemoDriver.dll\"\r\n"
    "PaperPath0001=101\r\n"
    "PaperPath0002=102\r\n"
    "PaperPath0003=103\r\n"
    "PaperPath0004=104\r\n"
    "Preset6=\"6番\"\r\n";

const std::vector<std::string> kMixedFaults = {"--fault", "no-cm-at=5"};

std::string BuiltTrellumExe() {
  // The build gives the host's path; Wine's drive Z: is the host's root.
  std::string path = TRELLUM_EXE;
  if (!path.empty() && path.front() == '/') {
    for (char& c : path) c = c == '/' ? '\\' : c;
    path = "Z:" + path;
  }
  return path;
}

// The frame holds zero bytes, so the string is built from the array's size; as a C string it would
// stop at the first zero. The number fills the single byte at offset 18, so only 0 to 255 fit.
std::string SelectFrame(int number) {
  // clang-format off
  const char bytes[] = {'\x1B', '(', 'R', '\x08', '\0', '\0', 'R', 'E', 'M', 'O', 'T', 'E', '1',
                        'C', 'N', '\x02', '\0', '\0', static_cast<char>(number), 'S', 'V', '\0', '\0',
                        '\x1B', '\0', '\0', '\0'};
  // clang-format on
  return std::string(bytes, sizeof bytes);
}

StoredWidths ReadStoredWidths() {
  StoredWidths widths;
  platform::RegKey key;
  if (key.Open(HKEY_CURRENT_USER, kSettingsKey, KEY_QUERY_VALUE) != ERROR_SUCCESS) return widths;
  widths.column0 = ReadWidth(key, "Column0");
  widths.column1 = ReadWidth(key, "Column1");
  return widths;
}

// ASSERT_EQ leaves only this function. A test that depends on the widths has to check for a fatal
// failure itself.
void WriteStoredWidths(DWORD column0, DWORD column1) {
  platform::RegKey key;
  ASSERT_EQ(ERROR_SUCCESS, key.Create(HKEY_CURRENT_USER, kSettingsKey, KEY_SET_VALUE));
  ASSERT_EQ(ERROR_SUCCESS, key.SetValue("Column0", REG_DWORD, &column0, sizeof column0));
  ASSERT_EQ(ERROR_SUCCESS, key.SetValue("Column1", REG_DWORD, &column1, sizeof column1));
}

// Opens the key rather than creating it: where there is no key, there is nothing to delete.
void DeleteStoredWidths() {
  platform::RegKey key;
  if (key.Open(HKEY_CURRENT_USER, kSettingsKey, KEY_SET_VALUE) != ERROR_SUCCESS) return;
  ::RegDeleteValueA(key.get(), "Column0");
  ::RegDeleteValueA(key.get(), "Column1");
}

// If the emulator does not start, the assertion returns before profile_ is set. StartProgram
// dereferences that pointer, so it must not be called then.
void EndToEndTest::ServePrinter(const std::string& printerLines, const std::string& profileLines,
                                const std::vector<std::string>& emulatorOptions, const std::string& printer) {
  printer_ = printer.empty() ? UniqueName("E2E試験機") : printer;
  ASSERT_NE(0, emulator_.start("printer \"" + printer_ + "\"\n" + printerLines, emulatorOptions))
      << emulator_.lastError();
  profile_ = std::make_unique<ProfileFixture>("[{model}]\r\n" + profileLines);
}

HWND EndToEndTest::WaitForDialog() {
  HWND dialog = program_.WaitForWindow(shown::kDialogCaption, kWindowTimeoutMs);
  // An EXPECT, because ASSERT macros cannot be used in a function that returns a value. The caller
  // still gets the null window and must check for it.
  EXPECT_NE(nullptr, dialog) << "the paper selection dialog did not come; program "
                             << (program_.HasEnded() ? "ended with exit code " + std::to_string(program_.ExitCode())
                                                     : std::string("still runs"));
  return dialog;
}
