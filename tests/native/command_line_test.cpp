// The command-line grammar: tokens, options, quoting and nested response files.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "app/CommandLine.h"

namespace {

struct Values {
  std::string printer, port, model;
};

bool ParseLine(const std::string& text, Values& v) {
  CommandLine grammar(v.printer, v.port, v.model, nullptr);
  return grammar.Parse(text);
}

TEST(CommandLine, Grammar) {
  struct Case {
    const char* text;
    bool ok;
    const char* printer;
    const char* port;
    const char* model;
  } cases[] = {
      {"/P Printer1 /O LPT1: /M ZQ-100", true, "Printer1", "LPT1:", "ZQ-100"},
      {"/p Printer1 /o LPT1: /m ZQ-100", true, "Printer1", "LPT1:", "ZQ-100"},
      {"", true, "", "", ""},
      {" \t\r\n\v\f", true, "", "", ""},
      {"  /P\tA\r\n/O B  ", true, "A", "B", ""},
      // Vertical tab and form feed are leading white space but do not end an option or a value.
      {"\v\f/M B\v\f /O\vx", false, "", "", "B\v\f"},
      // Quoted values keep their blanks and lose their quotes, with or without a blank before.
      {"/P \"My Printer\" /O \"\\\\host\\q\"", true, "My Printer", "\\\\host\\q", ""},
      {"/P\"My Printer\"/O x", true, "My Printer", "x", ""},
      // A missing closing quote runs to the end of the text.
      {"/P \"open quote /O x", true, "open quote /O x", "", ""},
      {"/P \"\"", true, "", "", ""},
      {"/P \"\" /O x", true, "", "x", ""},
      // An option glued to a plain value is a different option.
      {"/PPrinter1", false, "", "", ""},
      // The token after an option is its value, even when it looks like an option.
      {"/P /O LPT1:", false, "/O", "", ""},
      {"/M /M", true, "", "", "/M"},
      {"/P", true, "", "", ""},
      {"/P x /P y", true, "y", "", ""},
      {"/X y", false, "", "", ""},
      {"P x", false, "", "", ""},
      // An empty option: the text starts with a quote.
      {"\"quoted\" /P x", false, "", "", ""},
      // Parsing stops at the first refused option; what came before stays set.
      {"/P a /Q b /O c", false, "a", "", ""},
      // Double-byte values arrive unchanged, trail bytes included.
      {"/P \x95\x5C\x8E\xA6 /M \x83\x5C", true, "\x95\x5C\x8E\xA6", "", "\x83\x5C"},
      // Option names compare as whole characters: a double-byte character is not "/P".
      {"\x82\x6F x", false, "", "", ""},
  };
  for (const auto& c : cases) {
    Values v;
    EXPECT_EQ(c.ok, ParseLine(c.text, v)) << c.text;
    EXPECT_EQ(c.printer, v.printer) << c.text;
    EXPECT_EQ(c.port, v.port) << c.text;
    EXPECT_EQ(c.model, v.model) << c.text;
  }
}

// Response files in memory; records which were opened and deleted.
class FakeFiles {
 public:
  enum class Kind { Text, Error, Undeletable };

  void Add(const std::string& name, const std::string& text, Kind kind = Kind::Text) { files_[name] = {text, kind}; }

  ResponseFileOpener Opener() {
    return [this](const std::string& name) -> std::unique_ptr<ResponseFile> {
      auto it = files_.find(name);
      if (it == files_.end() || deleted.count(name)) return nullptr;
      opened.push_back(name);
      return std::make_unique<File>(*this, name, it->second);
    };
  }

  std::vector<std::string> opened;
  std::set<std::string> deleted;

 private:
  struct Content {
    std::string text;
    Kind kind;
  };
  class File : public ResponseFile {
   public:
    File(FakeFiles& owner, std::string name, Content content)
        : owner_(owner), name_(std::move(name)), content_(std::move(content)) {}
    Read FirstLine(std::string& line) override {
      if (content_.kind == Kind::Error) return Read::Error;
      if (content_.text.empty()) return Read::Empty;
      line = content_.text.substr(0, content_.text.find('\n'));
      return Read::Line;
    }
    bool CloseAndDelete() override {
      if (content_.kind == Kind::Undeletable) return false;
      owner_.deleted.insert(name_);
      return true;
    }

   private:
    FakeFiles& owner_;
    std::string name_;
    Content content_;
  };

  std::map<std::string, Content> files_;
};

class ResponseFiles : public ::testing::Test {
 protected:
  bool Parse(const std::string& text) {
    CommandLine grammar(v.printer, v.port, v.model, files.Opener());
    return grammar.Parse(text);
  }
  FakeFiles files;
  Values v;
};

TEST_F(ResponseFiles, FirstLineActsLikeTheCommandLineAndTheFileIsDeleted) {
  files.Add("r.txt", "/P Printer1 /O LPT1: /M ZQ-100\n/P Ignored /X bad\n");
  EXPECT_TRUE(Parse("/F r.txt"));
  EXPECT_EQ("Printer1", v.printer);
  EXPECT_EQ("LPT1:", v.port);
  EXPECT_EQ("ZQ-100", v.model);
  EXPECT_EQ(std::set<std::string>{"r.txt"}, files.deleted);
}

TEST_F(ResponseFiles, LaterValuesOverrideEarlierOnesInBothDirections) {
  files.Add("r.txt", "/P FromFile /O FilePort");
  EXPECT_TRUE(Parse("/P Before /F \"r.txt\" /O After"));
  EXPECT_EQ("FromFile", v.printer);
  EXPECT_EQ("After", v.port);
}

TEST_F(ResponseFiles, RefusalsDeleteEveryOpenedFile) {
  struct Case {
    const char* name;
    const char* text;
    FakeFiles::Kind kind;
  } cases[] = {
      {"empty", "", FakeFiles::Kind::Text},
      {"bad option", "/P x /Z y", FakeFiles::Kind::Text},
      {"read error", "/P x", FakeFiles::Kind::Error},
  };
  for (const auto& c : cases) {
    FakeFiles fresh;
    files = fresh;
    files.Add("r.txt", c.text, c.kind);
    EXPECT_FALSE(Parse("/F r.txt")) << c.name;
    EXPECT_EQ(std::set<std::string>{"r.txt"}, files.deleted) << c.name;
  }
}

TEST_F(ResponseFiles, MissingFileFailsAndNothingIsDeleted) {
  EXPECT_FALSE(Parse("/F missing.txt /P x"));
  EXPECT_TRUE(files.deleted.empty());
  EXPECT_EQ("", v.printer);
}

TEST_F(ResponseFiles, FileThatCannotBeDeletedFailsTheParse) {
  files.Add("r.txt", "/P x /O y /M z", FakeFiles::Kind::Undeletable);
  EXPECT_FALSE(Parse("/F r.txt"));
}

TEST_F(ResponseFiles, NestingUpToTheBoundIsRead) {
  // f1 names f2, ... the last one holds the values.
  const int n = CommandLine::kMaxResponseNesting;
  for (int i = 1; i < n; ++i) files.Add("f" + std::to_string(i), "/F f" + std::to_string(i + 1));
  files.Add("f" + std::to_string(n), "/P deep");
  EXPECT_TRUE(Parse("/F f1"));
  EXPECT_EQ("deep", v.printer);
  EXPECT_EQ(static_cast<size_t>(n), files.deleted.size());
}

TEST_F(ResponseFiles, NestingBeyondTheBoundFailsAndDeletesWhatWasOpened) {
  const int n = CommandLine::kMaxResponseNesting + 1;
  for (int i = 1; i < n; ++i) files.Add("f" + std::to_string(i), "/F f" + std::to_string(i + 1));
  files.Add("f" + std::to_string(n), "/P deep");
  EXPECT_FALSE(Parse("/F f1"));
  EXPECT_EQ("", v.printer);
  EXPECT_EQ(static_cast<size_t>(n - 1), files.opened.size());
  EXPECT_EQ(std::set<std::string>(files.opened.begin(), files.opened.end()), files.deleted);
}

TEST_F(ResponseFiles, FileNamingItselfStopsAtTheBound) {
  files.Add("self", "/F self");
  EXPECT_FALSE(Parse("/F self"));
  EXPECT_EQ(static_cast<size_t>(CommandLine::kMaxResponseNesting), files.opened.size());
  EXPECT_EQ(std::set<std::string>{"self"}, files.deleted);
}

TEST(CommandLine, ArgumentTextSkipsTheProgramName) {
  struct Case {
    const char* commandLine;
    const char* arguments;
  } cases[] = {
      {"Trellum.exe /P x", "/P x"},
      {"\"C:\\Program Files\\Trellum.exe\" /P x", "/P x"},
      {"\"C:\\Program Files\\Trellum.exe\"/P x", "/P x"},
      {"C:\\Tools\\Trellum.exe\t  /P \"a b\"", "/P \"a b\""},
      {"Trellum.exe", ""},
      {"\"unclosed /P x", ""},
      {"", ""},
      {"\"\" /P x", "/P x"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.arguments, ArgumentText(c.commandLine)) << c.commandLine;
}

}  // namespace
