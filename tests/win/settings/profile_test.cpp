// Profile over fixture files named in the profile store: section search, lookups, file sharing.
#include <windows.h>
#include <gtest/gtest.h>

#include "SettingsFixtures.h"
#include "platform/Handle.h"
#include "settings/Profile.h"

namespace {

// CR LF line ends, as profiles are written on Windows. 表 (0x95 0x5C) ends a continued value.
const char kProfile[] =
    "; ZQ printer profiles\r\n"
    "[{model}-Long]\r\n"
    "SlipMax=99\r\n"
    "\r\n"
    "   [{MODEL}] ; header in other case, with a comment\r\n"
    "slipmax = 4 ; four slots\r\n"
    "SlipMax=5\r\n"
    "NoTrellumect=0x0\r\n"
    "PrnDll=\"ZQDRV.DLL\"\r\n"
    "PaperPath0001=0x1f\r\n"
    "PaperPath0002=0X1F\r\n"
    "Minus=-1\r\n"
    "Plus=+7\r\n"
    "Trailing=12abc\r\n"
    "Letters=abc\r\n"
    "HexOnly=0x\r\n"
    "Huge=4294967296\r\n"
    "Empty=\r\n"
    "Preset1=\"\x95\x5C\x8E\xA6\" ; label\r\n"
    "Preset2=\"First\" \\\r\n"
    "  \"Second\"\r\n"
    "Preset3=\"\x95\x5C\r\n"
    "\x8E\xA6\"\r\n"
    "Preset4=\"\"\r\n"
    "Preset5=\"open\r\n"
    "Preset6=\"a\" \"b\"\r\n"
    "Preset7=plain\r\n"
    "Comment=\\\r\n"
    "; not a comment here\r\n"
    "[Other]\r\n"
    "Unique=1\r\n";

// SlipMax must give 4: the 99 stands under a longer section name, and the 5 is a later duplicate
// in the right section. The fallbacks -5 and "default" are values no entry holds, so they cannot
// be mistaken for one that was read.
TEST(Profile, LooksUpTheModelsSection) {
  // Declared before the profile and so destroyed after it: the file is closed by the time the
  // folder deletes it.
  ProfileFixture fixture(kProfile);
  Profile profile(fixture.model().c_str());
  ASSERT_TRUE(profile.IsOpen());

  struct NumberCase {
    const char* key;
    long expected;
  } numbers[] = {
      {"SlipMax", 4}, {"SLIPMAX", 4}, {"NoTrellumect", 0}, {"PaperPath0001", 31}, {"PaperPath0002", 31},
      {"Minus", -1},  {"Plus", 7},    {"Trailing", 12},    {"Letters", -5},       {"HexOnly", -5},
      {"Huge", -5},   {"Empty", -5},  {"Missing", -5},     {"Unique", -5},
  };
  // 0x1f and 0X1F both give 31 and 12abc its leading 12, while 0x without digits and 4294967296,
  // too big for a 32-bit long, give the fallback. Unique exists, but only under [Other].
  for (const auto& c : numbers) EXPECT_EQ(c.expected, profile.GetNumber(c.key, -5)) << c.key;

  // Preset4 and Empty differ: a quoted empty text counts as a value, while nothing after the
  // equals sign gives the fallback. Preset2 joins quoted parts across a continued line, but
  // Preset6 keeps only the first of two on one line.
  struct TextCase {
    const char* key;
    const char* expected;
  } texts[] = {
      {"PrnDll", "ZQDRV.DLL"},
      // Texts come in UTF-8, read from the file's Shift-JIS.
      {"Preset1", u8"表示"},
      {"Preset2", "FirstSecond"},
      // The 0x5C trail byte of 表 continues the value: its lead byte joins the next line, and
      // the bytes 95 8E A6 read as 侮ｦ.
      {"Preset3", u8"侮ｦ"},
      {"Preset4", ""},
      {"Preset5", "open"},
      {"Preset6", "a"},
      {"Preset7", ""},
      {"Comment", ""},
      {"Empty", "default"},
      {"Missing", "default"},
  };
  for (const auto& c : texts) EXPECT_EQ(c.expected, profile.GetString(c.key, "default")) << c.key;

  // Lookups do not depend on each other.
  EXPECT_EQ(4, profile.GetNumber("SlipMax", 0));
  EXPECT_EQ(u8"表示", profile.GetString("Preset1", ""));
}

TEST(Profile, NotOpenGivesDefaults) {
  TempFolder folder;
  std::string noSection = folder.Write("other.ini", "[Other]\r\nSlipMax=4\r\n");
  // The section header is this name with an X added, so a search that compared only the beginning
  // would wrongly match.
  std::string longer = UniqueName("SettingsModel");
  std::string longerFile = folder.Write("longer.ini", "[" + longer + "X]\r\nSlipMax=4\r\n");

  struct Case {
    const char* name;
    std::string model;
    std::string path;  // empty: no store entry
  } cases[] = {
      {"no store entry", UniqueName("SettingsModel"), ""},
      {"missing file", UniqueName("SettingsModel"), folder.PathOf("missing.ini")},
      {"no section", UniqueName("SettingsModel"), noSection},
      {"only a longer model's section", longer, longerFile},
      {"a folder", UniqueName("SettingsModel"), folder.path()},
  };
  for (const auto& c : cases) {
    // Lives for one pass, so that each case's store value is removed before the next; it must be
    // in place before the profile is built.
    std::unique_ptr<StoreEntry> entry;
    if (!c.path.empty()) entry = std::make_unique<StoreEntry>(c.model, c.path);
    Profile profile(c.model.c_str());
    EXPECT_FALSE(profile.IsOpen()) << c.name;
    // Two different fallbacks show that the argument is handed back, not a fixed 0.
    EXPECT_EQ(0, profile.GetNumber("SlipMax", 0)) << c.name;
    EXPECT_EQ(-3, profile.GetNumber("SlipMax", -3)) << c.name;
    EXPECT_EQ("d", profile.GetString("PrnDll", "d")) << c.name;
  }
}

TEST(Profile, StorePathsUpTo255CharactersAreUsed) {
  for (size_t length : {255u, 256u}) {
    TempFolder folder;
    std::string model = UniqueName("SettingsModel");
    // The 1 is the backslash PathOf adds: with a folder path of 50 characters, 204 letters make 50
    // + 1 + 204 = 255.
    std::string file =
        folder.Write(std::string(length - folder.path().size() - 1, 'p'), "[" + model + "]\r\nSlipMax=3\r\n");
    ASSERT_EQ(length, file.size());
    // The file is there at both lengths, so a refusal at 256 comes from the path's length.
    ASSERT_TRUE(FileExists(file));
    StoreEntry entry(model, file);
    Profile profile(model.c_str());
    EXPECT_EQ(length == 255, profile.IsOpen()) << length;
    EXPECT_EQ(length == 255 ? 3 : 0, profile.GetNumber("SlipMax", 0)) << length;
  }
}

TEST(Profile, StoreNamesMatchInAnyCase) {
  ProfileFixture fixture("[{model}]\nSlipMax=2\n");
  // The store value and the section header both hold the mixed-case name, so both matches must
  // ignore case.
  Profile profile(WithModel("{MODEL}", fixture.model()).c_str());
  EXPECT_TRUE(profile.IsOpen());
  EXPECT_EQ(2, profile.GetNumber("SlipMax", 0));
}

TEST(Profile, FirstSectionOfTheModelAndLongLines) {
  // Lines far longer than any read buffer, and a CR LF pair split across reads.
  std::string pad(4094, 'x');
  std::string longValue(20000, 'v');
  // The semicolon and 4094 x fill 4095 bytes, so with reads of 4096 bytes the CR ends the first
  // and the LF begins the second.
  ProfileFixture fixture(";" + pad + "\r\n[{model}]\r\nBig=\"" + longValue +
                         "\"\r\nSlipMax=7\r\n[{model}]\r\nOnlySecond=1\r\n");
  Profile profile(fixture.model().c_str());
  ASSERT_TRUE(profile.IsOpen());
  EXPECT_EQ(longValue, profile.GetString("Big", ""));
  EXPECT_EQ(7, profile.GetNumber("SlipMax", 0));
  // A second section of the same name is not merged into the first.
  EXPECT_EQ(0, profile.GetNumber("OnlySecond", 0));
}

TEST(Profile, FileIsSharedForReadingOnlyWhileOpen) {
  ProfileFixture fixture("[{model}]\r\nSlipMax=1\r\n");
  {
    Profile profile(fixture.model().c_str());
    ASSERT_TRUE(profile.IsOpen());
    platform::Handle reader(::CreateFileA(fixture.file().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_TRUE(reader);
    Profile second(fixture.model().c_str());
    EXPECT_TRUE(second.IsOpen());
    // The reader above shares writing, so this refusal comes from the profiles' own handles.
    platform::Handle writer(::CreateFileA(fixture.file().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_FALSE(writer);
    EXPECT_EQ(1, profile.GetNumber("SlipMax", 0));
  }
  // Share mode 0 asks for sole use, so this succeeds only when no other handle to the file is
  // left.
  platform::Handle writer(::CreateFileA(fixture.file().c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_TRUE(writer) << "the profile closed its file";
}

TEST(Profile, FileOpenForWritingElsewhereIsNotOpened) {
  ProfileFixture fixture("[{model}]\r\nSlipMax=1\r\n");
  // Shares both reading and writing, so the profile is kept out by its own open, which does not
  // tolerate an existing writer.
  platform::Handle writer(::CreateFileA(fixture.file().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(writer);
  Profile profile(fixture.model().c_str());
  EXPECT_FALSE(profile.IsOpen());
}

}  // namespace
