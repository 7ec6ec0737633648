// Registry on a scratch key of the current user: open and create, access, limits and defaults.
#include <windows.h>
#include <gtest/gtest.h>

#include "SettingsFixtures.h"
#include "platform/RegKey.h"
#include "settings/Registry.h"

namespace {

// Runs Registry against real keys under HKEY_CURRENT_USER and checks what it opens, reads, writes
// and falls back to. Every test gets a freshly named key held open through raw_, which plants
// values and looks at the stored result without going through the class under test. The tests then
// open Registry objects on paths built from base_, often a second one to read back what the first
// wrote.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = "Software\\TrellumTests\\" + UniqueName("registry");
    ASSERT_EQ(ERROR_SUCCESS, raw_.Create(HKEY_CURRENT_USER, base_.c_str(), KEY_ALL_ACCESS));
  }
  void TearDown() override {
    // Closed first, because a deleted key lingers until its last open handle is gone.
    raw_.Close();
    ::RegDeleteTreeA(HKEY_CURRENT_USER, base_.c_str());
    ::RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\TrellumTests");  // only when no other test uses it
  }

  // A failed assertion here returns only from this helper, so the test itself goes on without the
  // value.
  void Put(const char* name, DWORD type, const std::string& bytes) {
    ASSERT_EQ(ERROR_SUCCESS, raw_.SetValue(name, type, bytes.data(), static_cast<DWORD>(bytes.size())));
  }
  void PutText(const char* name, const std::string& text) {
    // Stores the closing NUL as part of the data, so a text of 3 characters takes 4 bytes.
    Put(name, REG_SZ, std::string(text.c_str(), text.size() + 1));
  }
  bool HasValue(const char* name) {
    DWORD size = 0;
    return raw_.QueryValue(name, nullptr, size) == ERROR_SUCCESS;
  }

  std::string base_;
  platform::RegKey raw_;
};

TEST_F(RegistryTest, MissingKeyIsNotOpenAndGivesDefaults) {
  Registry reg(HKEY_CURRENT_USER, (base_ + "\\Missing").c_str(), false);
  EXPECT_FALSE(reg.IsOpen());
  EXPECT_EQ("default", reg.GetString("Any", "default"));
  EXPECT_EQ(77u, reg.GetInt("Any", 77));
  EXPECT_FALSE(reg.SetInt("Any", 1));
  platform::RegKey probe;
  EXPECT_NE(ERROR_SUCCESS, probe.Open(HKEY_CURRENT_USER, (base_ + "\\Missing").c_str(), KEY_READ));
}

TEST_F(RegistryTest, CreateOpensAnExistingKeyAndMakesMissingParents) {
  PutText("Name", "value");
  Registry existing(HKEY_CURRENT_USER, base_.c_str(), true);
  EXPECT_TRUE(existing.IsOpen());
  EXPECT_EQ("value", existing.GetString("Name", ""));

  std::string deep = base_ + "\\a\\b\\c";
  Registry created(HKEY_CURRENT_USER, deep.c_str(), true);
  EXPECT_TRUE(created.IsOpen());
  EXPECT_TRUE(created.SetInt("Column0", 120));
  Registry reopened(HKEY_CURRENT_USER, deep.c_str(), false);
  EXPECT_TRUE(reopened.IsOpen());
  EXPECT_EQ(120u, reopened.GetInt("Column0", 0));
}

TEST_F(RegistryTest, OpenedWithDefaultAccessIsReadOnly) {
  // Little-endian 5; the length is given because the bytes hold NULs.
  Put("Width", REG_DWORD, std::string("\x05\x00\x00\x00", 4));
  Registry reg(HKEY_CURRENT_USER, base_.c_str(), false);
  ASSERT_TRUE(reg.IsOpen());
  EXPECT_EQ(5u, reg.GetInt("Width", 0));
  EXPECT_FALSE(reg.SetInt("Width", 9));
  EXPECT_FALSE(reg.SetInt("New", 9));
  // Checked through raw_, so that a write which went through yet was reported as failed would
  // show.
  EXPECT_FALSE(HasValue("New"));
  EXPECT_EQ(5u, Registry(HKEY_CURRENT_USER, base_.c_str(), false).GetInt("Width", 0));
}

TEST_F(RegistryTest, ExplicitAccessIsUsed) {
  // KEY_SET_VALUE carries no right to read, so a second object with the default access does the
  // reading back.
  Registry writeOnly(HKEY_CURRENT_USER, base_.c_str(), false, KEY_SET_VALUE);
  ASSERT_TRUE(writeOnly.IsOpen());
  EXPECT_TRUE(writeOnly.SetInt("Written", 3));
  EXPECT_EQ(3u, Registry(HKEY_CURRENT_USER, base_.c_str(), false).GetInt("Written", 0));
}

// The bound is 256 stored bytes, the NUL included: 255 characters just fit, while 256 make 257
// bytes and give the whole default, not a shortened text. Length 0 is a value too and reads as
// empty.
TEST_F(RegistryTest, StringsUpTo255CharactersAreRead) {
  struct Case {
    size_t length;
    bool whole;
  } cases[] = {{0, true}, {1, true}, {254, true}, {255, true}, {256, false}, {1000, false}};
  for (const auto& c : cases) {
    std::string text(c.length, 'x');
    PutText("Text", text);
    Registry reg(HKEY_CURRENT_USER, base_.c_str(), false);
    EXPECT_EQ(c.whole ? text : std::string("default"), reg.GetString("Text", "default")) << c.length;
  }
}

TEST_F(RegistryTest, StringValuesAsStored) {
  // Shift-JIS text with a trail byte 0x5C survives the round trip through the registry.
  PutText("Japanese", "\x95\x5C\x8E\xA6\x83\x76\x83\x8A\x83\x93\x83\x5E");
  // The value's type is not looked at, and the text ends at the first NUL in the data.
  Put("TwoParts", REG_MULTI_SZ, std::string("one\0two\0\0", 9));
  Put("Binary", REG_BINARY, std::string("abc", 3));
  // 256 bytes without a NUL still fit, one character more than a terminated text can have.
  Put("BinaryFull", REG_BINARY, std::string(256, 'b'));
  Registry reg(HKEY_CURRENT_USER, base_.c_str(), false);
  // Written in code page 932 here, read as characters (UTF-8).
  EXPECT_EQ(u8"表示プリンタ", reg.GetString("Japanese", ""));
  EXPECT_EQ("one", reg.GetString("TwoParts", ""));
  EXPECT_EQ("abc", reg.GetString("Binary", ""));
  EXPECT_EQ(std::string(256, 'b'), reg.GetString("BinaryFull", ""));
  EXPECT_EQ("default", reg.GetString("Missing", "default"));
}

TEST_F(RegistryTest, NumbersNeedExactlyFourBytes) {
  Put("Dword", REG_DWORD, std::string("\x78\x56\x34\x12", 4));
  Put("Short", REG_BINARY, std::string("\x01\x02", 2));
  Put("Qword", REG_QWORD, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
  Put("Empty", REG_BINARY, std::string());
  Registry reg(HKEY_CURRENT_USER, base_.c_str(), false);
  EXPECT_EQ(0x12345678u, reg.GetInt("Dword", 7));
  EXPECT_EQ(0xAABBCCDDu, reg.GetInt("Missing", 0xAABBCCDD));
  // The default's bytes differ from the stored ones, so a partial copy would show: 01 02 over its
  // low half would give 0xAABB0201.
  EXPECT_EQ(0xAABBCCDDu, reg.GetInt("Short", 0xAABBCCDD));
  EXPECT_EQ(0xAABBCCDDu, reg.GetInt("Qword", 0xAABBCCDD));
  EXPECT_EQ(0xAABBCCDDu, reg.GetInt("Empty", 0xAABBCCDD));
}

TEST_F(RegistryTest, WrittenNumberReadsBackThroughANewObject) {
  // The ends of the range are ordinary numbers, and none of the four equals the default 42, which
  // would mean a failed read.
  for (DWORD value : {0u, 1u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    EXPECT_TRUE(Registry(HKEY_CURRENT_USER, base_.c_str(), true).SetInt("Column1", value));
    EXPECT_EQ(value, Registry(HKEY_CURRENT_USER, base_.c_str(), true).GetInt("Column1", 42)) << value;
  }
  DWORD type = 0, size = 4;
  BYTE data[4];
  ASSERT_EQ(ERROR_SUCCESS, ::RegQueryValueExA(raw_.get(), "Column1", nullptr, &type, data, &size));
  EXPECT_EQ(static_cast<DWORD>(REG_DWORD), type);
}

}  // namespace
