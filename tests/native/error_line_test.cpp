// The console program's lines on standard error, as a fleet reads its children's back.
#include "cmd/ErrorLine.h"

#include <gtest/gtest.h>

TEST(ErrorLine, PrinterLineReadsBack) {
  const char* const printers[] = {"A", "", u8"経理 \"2F\"", "x: y"};
  const char* const whats[] = {"cannot be reached", "", "printer \"A\": nested"};
  for (const char* printer : printers) {
    for (const char* what : whats) {
      const std::string line = PrinterErrorLine(printer, what);
      EXPECT_EQ(line.rfind("TrellumCmd: printer \"", 0), 0u) << line;
      EXPECT_EQ(PrinterErrorWhat(line, printer), what) << line;
    }
  }
  EXPECT_EQ(PrinterErrorLine("P", "gone"), "TrellumCmd: printer \"P\": gone");
  EXPECT_EQ(CmdErrorLine("cancelled"), "TrellumCmd: cancelled");
}

// A line of another printer, or of no printer, is kept whole: nothing is cut on a guess.
TEST(ErrorLine, OtherLinesStayWhole) {
  for (const char* line : {"TrellumCmd: printer \"B\": gone", "TrellumCmd: cancelled", "the run crashed", "",
                           "TrellumCmd: printer \"A\""}) {
    EXPECT_EQ(PrinterErrorWhat(line, "A"), line);
  }
}
