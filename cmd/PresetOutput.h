// The console program's output of preset rows: an aligned table, CSV and JSON, all in UTF-8.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// One listed preset, its texts in UTF-8.
struct OutputRow {
  int number = 0;
  std::string state;       // current, available, unavailable or undefined
  std::string name;        // the name the printer keeps for the preset; empty when undefined
  std::string text;        // the row's text as the selection dialog shows it (label and name)
  int paperPathCode = -1;  // -1: none
  std::string paperPath;   // the driver library's name for the code; may be empty
};

// Lines end with CR LF in every format.
std::string FormatTable(const std::vector<OutputRow>& rows);
std::string FormatCsv(const std::vector<OutputRow>& rows);
std::string FormatJson(const std::vector<OutputRow>& rows);
// One row as a JSON object on one line, without a line end.
std::string FormatJsonObject(const OutputRow& row);

// A JSON string literal, quotes included. Bytes that are not UTF-8 become U+FFFD, so that
// the result is always valid JSON in valid UTF-8.
std::string JsonString(std::string_view utf8);
// The text with every byte that is not part of a UTF-8 character replaced by U+FFFD.
std::string ValidUtf8(std::string_view text);
// A CSV field in valid UTF-8 (as ValidUtf8 gives it): quoted (quotes doubled) when it holds a
// comma, a quote or a line break, starts with '#', or has blanks (space, tab) at either end.
std::string CsvField(std::string_view text);
// The columns a UTF-8 text takes on a console: East Asian wide and full-width characters two,
// others one (half-width katakana one).
size_t DisplayWidth(std::string_view utf8);
// The text with spaces after it (PadRight) or before it (PadLeft) up to width columns as
// DisplayWidth counts them; a wider text as it stands.
std::string PadRight(const std::string& text, size_t width);
std::string PadLeft(const std::string& text, size_t width);
// The line without the spaces at its end, which an aligned table's last column leaves.
std::string TrimTrailingBlanks(std::string line);
