// The command-line grammar of the program: options /P /O /M and nested response files (/F).
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// One response file, open for reading while the options of its first line are parsed.
class ResponseFile {
 public:
  enum class Read { Line, Empty, Error };

  virtual ~ResponseFile() = default;
  // The first line, without its line end. Empty: the file holds no line at all.
  virtual Read FirstLine(std::string& line) = 0;
  // Closes the file and deletes it; false when it could not be deleted.
  virtual bool CloseAndDelete() = 0;
};

// Opens a response file by name; null when it cannot be opened.
using ResponseFileOpener = std::function<std::unique_ptr<ResponseFile>(const std::string& name)>;

// Parses option lines (UTF-8) into the three start-up values. The file system stays behind the opener,
// so that the grammar can be tested without one.
class CommandLine {
 public:
  // A response file may name further ones, up to this many open at once; the next "/F" fails
  // the parse without opening its file (a file that names itself would recurse for ever).
  static constexpr int kMaxResponseNesting = 8;

  CommandLine(std::string& printer, std::string& port, std::string& model, ResponseFileOpener opener);

  // True when every option was understood and every response file was read and deleted.
  // Values are stored as they are met, so a later option overrides an earlier one.
  bool Parse(std::string_view text);

 private:
  bool Parse(std::string_view text, int nesting);
  bool ReadResponseFile(const std::string& name, int nesting);

  std::string& m_strPrinter;
  std::string& m_strPort;
  std::string& m_strModel;
  ResponseFileOpener m_opener;
};

// The arguments of a process command line: the text after the program's own name and the
// blanks that follow it, found the way the C run-time library finds them for WinMain.
std::string_view ArgumentText(std::string_view commandLine);
