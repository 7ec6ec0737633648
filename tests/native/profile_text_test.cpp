// The profile file format, and the section and key search over a source of lines in memory.
#include <gtest/gtest.h>

#include <vector>

#include "settings/ProfileText.h"

namespace {

using profile_text::Lookup;

TEST(ProfileText, LineKinds) {
  using profile_text::LineKind;
  struct Case {
    const char* line;
    LineKind kind;
  } cases[] = {
      {"", LineKind::Blank},          {" \t\v\f\r", LineKind::Blank},   {"[Model]", LineKind::Header},
      {"  [x", LineKind::Header},     {"; comment", LineKind::Comment}, {"\t;", LineKind::Comment},
      {"SlipMax=4", LineKind::Entry}, {"=value", LineKind::Entry},      {"key ; not a comment", LineKind::Entry},
  };
  for (const auto& c : cases) EXPECT_EQ(c.kind, profile_text::Classify(c.line)) << c.line;
}

TEST(ProfileText, SectionHeaders) {
  struct Case {
    const char* line;
    const char* model;
    bool match;
  } cases[] = {
      {"[ZQ-100]", "ZQ-100", true},
      {"[zq-100]", "ZQ-100", true},
      {"   [ZQ-100]", "ZQ-100", true},
      {"[ZQ-100] ; the big one", "ZQ-100", true},
      {"[ZQ-100]x", "ZQ-100", true},
      {"[ZQ-1000]", "ZQ-100", false},
      {"[ZQ-100", "ZQ-100", false},
      {"[ ZQ-100]", "ZQ-100", false},
      {"ZQ-100]", "ZQ-100", false},
      // The file is Shift-JIS, the model (from the command line) UTF-8.
      {"[\x83\x5C\x83\x74\x83\x67]", u8"ソフト", true},
      {"[zq \x83\x5C\x83\x74\x83\x67] x", u8"ZQ ソフト", true},
      {"[\xBB\xB3\xDE]", u8"ｻｳﾞ", true},
      {"[\x83\x5C\x83\x74]", u8"ソフト", false},
      // The trail byte 0x61 ('a') of a double-byte character is not a letter to fold: 83 61 is
      // "ヂ", 83 41 "ア".
      {"[\x83\x61]", u8"ア", false},
      {"[\x83\x61]", u8"ヂ", true},
  };
  for (const auto& c : cases) EXPECT_EQ(c.match, profile_text::IsSectionHeader(c.line, c.model)) << c.line;
}

TEST(ProfileText, EntrySplitting) {
  struct Case {
    const char* line;
    const char* key;
    const char* value;
  } cases[] = {
      {"SlipMax=4", "SlipMax", "4"},
      {"Slip Max \t=\t 4 \r", "Slip Max", "4"},
      {"Key", "Key", ""},
      {"Key  ", "Key", ""},
      {"Key=", "Key", ""},
      {"=value", "", "value"},
      {"Key=a=b", "Key", "a=b"},
      {"Preset1=\"\x95\x5C\" ; label", "Preset1", "\"\x95\x5C\" ; label"},
  };
  for (const auto& c : cases) {
    auto e = profile_text::SplitEntry(c.line);
    EXPECT_EQ(c.key, e.key) << c.line;
    EXPECT_EQ(c.value, e.value) << c.line;
  }
}

TEST(ProfileText, Numbers) {
  struct Case {
    const char* value;
    bool read;
    std::int32_t number;
  } cases[] = {
      {"0x1f", true, 31},
      {"0X1F", true, 31},
      {"-1", true, -1},
      {"+7", true, 7},
      {"7", true, 7},
      {"12abc", true, 12},
      {"12 ; twelve", true, 12},
      {"0x 1f", true, 31},  // the hexadecimal conversion skips blanks after the prefix
      {"0x-1", true, -1},   // and takes a sign: minus negates modulo 2^32
      {"0x+10", true, 16},
      {"0xG", false, 0},
      {"0x", false, 0},
      {"abc", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {"--1", false, 0},
      {"+-1", false, 0},
      {"++1", false, 0},
      {"- 1", false, 0},
      {"0", true, 0},
      {"-0", true, 0},
      // 32 bits: the unsigned forms reach 0xFFFFFFFF (read as -1), the signed one -2^31.
      {"4294967295", true, -1},
      {"0xFFFFFFFF", true, -1},
      {"0x00000000FFFFFFFF", true, -1},
      {"2147483648", true, INT32_MIN},
      {"-2147483648", true, INT32_MIN},
      {"-2147483647", true, -2147483647},
      // Beyond 32 bits no number is read (the caller's default answers).
      {"4294967296", false, 0},
      {"0x100000000", false, 0},
      {"-2147483649", false, 0},
      {"99999999999999999999999999", false, 0},
      {"0x-100000000", false, 0},
  };
  for (const auto& c : cases) {
    auto n = profile_text::ParseNumber(c.value);
    EXPECT_EQ(c.read, n.has_value()) << c.value;
    if (c.read && n) EXPECT_EQ(c.number, *n) << c.value;
  }
}

TEST(ProfileText, Texts) {
  struct Case {
    const char* value;
    const char* text;
  } cases[] = {
      {"\"Label\"", "Label"},
      {"\"\"", ""},
      {"\"open", "open"},
      {"\"", ""},
      {"\"a\"\"b\"", "ab"},
      {"\"a\" \"b\"", "a"},
      {"\"a\";comment", "a"},
      {"\"a\"\"", "a"},
      {"plain", ""},
      {"x\"a\"", ""},
      {"\"\x95\x5C\x8E\xA6\"", "\x95\x5C\x8E\xA6"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, profile_text::ParseText(c.value)) << c.value;
}

TEST(ProfileText, Continuation) {
  EXPECT_TRUE(profile_text::Continues("\"a\"\\"));
  EXPECT_TRUE(profile_text::Continues("\x95\x5C"));  // a double-byte character ending in 0x5C
  EXPECT_FALSE(profile_text::Continues("\"\x95\x5C\""));
  EXPECT_FALSE(profile_text::Continues(""));

  std::string v = "\"a\"  \t\\";
  profile_text::AppendContinuation(v, "  \"b\"  ");
  EXPECT_EQ("\"a\"\"b\"", v);
}

// Lines in memory; a position is a line index. Reads and repositioning can be made to fail.
class Lines : public profile_text::LineSource {
 public:
  explicit Lines(std::vector<std::string> lines) : lines_(std::move(lines)) {}

  Read ReadLine(std::string& line) override {
    if (next_ == failAt) return Read::Error;
    if (next_ >= lines_.size()) return Read::End;
    line = lines_[next_++];
    return Read::Line;
  }
  bool Tell(std::int64_t& position) override {
    position = static_cast<std::int64_t>(next_);
    return true;
  }
  bool Seek(std::int64_t position) override {
    if (failSeek) return false;
    next_ = static_cast<size_t>(position);
    return true;
  }

  size_t failAt = SIZE_MAX;
  bool failSeek = false;

 private:
  std::vector<std::string> lines_;
  size_t next_ = 0;
};

const std::vector<std::string> kProfile = {
    "; profile of the ZQ printers",
    "[ZQ-1000]",
    "SlipMax=99",
    "  [zq-100] ; header with a comment",
    "",
    "  ; a comment",
    "slipmax = 4",
    "SlipMax=5",
    "Preset1=\"First\"\\",
    "   \"Half\"  ",
    "Preset2=\"a\"  \\",
    "; taken as text",
    "Preset3=\\",
    "[taken as text too]",
    "Path=\\",
    "\\",
    "C:\\x",
    "Empty=",
    "Label=\"\x95\x5C",
    "\x8E\xA6\"",
    "Tail=\"end\"\\",
};

const std::vector<std::string> kTwoSections = {
    "[ZQ-100]", "A=1", "=hidden", "B=2", "[Other]", "C=3", "[ZQ-100]", "B=4", "D=5",
};

Lookup Find(Lines& lines, std::string_view model, std::string_view key, std::string& value) {
  std::int64_t start = 0;
  Lookup found = profile_text::FindSection(lines, model, start);
  if (found != Lookup::Found) return found;
  return profile_text::FindKey(lines, start, key, value);
}

TEST(ProfileSearch, KeysOfTheModelsSection) {
  struct Case {
    const std::vector<std::string>* file;
    const char* key;
    Lookup result;
    const char* value;
  } cases[] = {
      {&kProfile, "SlipMax", Lookup::Found, "4"},  // first entry wins, any case
      {&kProfile, "SLIPMAX", Lookup::Found, "4"},
      {&kProfile, "Preset1", Lookup::Found, "\"First\"\"Half\""},
      {&kProfile, "Preset2", Lookup::Found, "\"a\"; taken as text"},
      {&kProfile, "Preset3", Lookup::Found, "[taken as text too]"},
      {&kProfile, "Path", Lookup::Found, "C:\\x"},
      {&kProfile, "Empty", Lookup::Found, ""},
      // 0x5C as the second byte of the last character continues the value.
      {&kProfile, "Label", Lookup::Found, "\"\x95\x8E\xA6\""},
      // A continued value on the last line ends there, without its backslash.
      {&kProfile, "Tail", Lookup::Found, "\"end\""},
      {&kProfile, "Missing", Lookup::NotFound, ""},
      {&kTwoSections, "A", Lookup::Found, "1"},
      // An entry with an empty key hides every entry after it.
      {&kTwoSections, "B", Lookup::NotFound, ""},
      // Other sections, and a second section of the same model, are never read.
      {&kTwoSections, "C", Lookup::NotFound, ""},
      {&kTwoSections, "D", Lookup::NotFound, ""},
  };
  for (const auto& c : cases) {
    Lines lines(*c.file);
    std::string value;
    EXPECT_EQ(c.result, Find(lines, "ZQ-100", c.key, value)) << c.key;
    if (c.result == Lookup::Found) EXPECT_EQ(c.value, value) << c.key;
  }
}

TEST(ProfileSearch, EveryLookupStartsAgainAtTheSection) {
  Lines lines(kProfile);
  std::int64_t start = 0;
  ASSERT_EQ(Lookup::Found, profile_text::FindSection(lines, "ZQ-100", start));
  EXPECT_EQ(4, start);
  for (const char* key : {"Tail", "SlipMax", "Tail", "Preset2", "SlipMax"}) {
    std::string value;
    EXPECT_EQ(Lookup::Found, profile_text::FindKey(lines, start, key, value)) << key;
  }
  std::string value;
  profile_text::FindKey(lines, start, "SlipMax", value);
  EXPECT_EQ("4", value);
}

TEST(ProfileSearch, MissingSectionsAndFailures) {
  std::string value;
  {
    Lines lines(kProfile);
    EXPECT_EQ(Lookup::NotFound, Find(lines, "ZQ-10", "SlipMax", value));  // only longer names exist
  }
  {
    Lines lines({});
    EXPECT_EQ(Lookup::NotFound, Find(lines, "ZQ-100", "SlipMax", value));
  }
  {
    Lines lines(kProfile);
    lines.failAt = 2;  // while the section is searched
    std::int64_t start = 0;
    EXPECT_EQ(Lookup::Failed, profile_text::FindSection(lines, "ZQ-100", start));
  }
  {
    Lines lines(kProfile);
    std::int64_t start = 0;
    ASSERT_EQ(Lookup::Found, profile_text::FindSection(lines, "ZQ-100", start));
    lines.failAt = 9;  // inside the continuation of Preset1
    EXPECT_EQ(Lookup::Failed, profile_text::FindKey(lines, start, "Preset2", value));
    EXPECT_EQ(Lookup::Found, profile_text::FindKey(lines, start, "SlipMax", value));  // before the failure
    lines.failSeek = true;
    EXPECT_EQ(Lookup::Failed, profile_text::FindKey(lines, start, "SlipMax", value));
  }
}

}  // namespace
