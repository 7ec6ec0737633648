// A fleet of printers: the inventory file, /ALL's choice of printers, the children's command
// lines, the JSON they write, the merged rows and the fleet's report.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fleet/ChildCommandLine.h"
#include "cmd/CmdArguments.h"
#include "fleet/FleetReport.h"
#include "fleet/Inventory.h"
#include "fleet/JsonValue.h"
#include "cmd/PresetOutput.h"
#include "platform/ArgumentQuoting.h"

namespace {

using Args = std::vector<std::string>;

// Each text must parse in full and give its rows in file order. Blank lines and # lines are passed
// over both before and after the header, blanks around a header name and its case do not count,
// and a doubled quote inside a quoted field stands for one quote.
TEST(ParseInventory, ReadsPrintersInOrder) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<FleetPrinter> expected;
  } cases[] = {
      {"plain", "printer,port,model\nA,LPT1:,ZQ-1\nB,,ZQ-2\n", {{"A", "LPT1:", "ZQ-1"}, {"B", "", "ZQ-2"}}},
      {"byte order mark and CR LF", "\xEF\xBB\xBFprinter,port,model\r\nA,LPT1:,ZQ-1\r\n", {{"A", "LPT1:", "ZQ-1"}}},
      {"blank and comment lines", "# floor 3\n\nprinter,port,model\n  \n# spare\nA,p,m\n\n", {{"A", "p", "m"}}},
      {"header in any case, no last line end", "Printer, Port ,MODEL\nA,p,m", {{"A", "p", "m"}}},
      {"quoted fields",
       "printer,port,model\n\"Floor 3, \"\"east\"\"\",\"\\\\srv\\q\",m\n",
       {{"Floor 3, \"east\"", "\\\\srv\\q", "m"}}},
      {"Japanese names",
       u8"printer,port,model\n経理 月末,LPT2:,ZQ-5000 デモ\n",
       {{u8"経理 月末", "LPT2:", u8"ZQ-5000 デモ"}}},
      {"header only", "printer,port,model\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<FleetPrinter> printers;
    // A success never has its line checked. 99 lies beyond the end of each text here, so it shows
    // in a failure message when the parser left the line unset.
    size_t line = 99;
    std::string reason;
    ASSERT_TRUE(ParseInventory(c.text, printers, line, reason)) << reason << " at " << line;
    // ASSERT rather than EXPECT: the loop below indexes both lists by the same i, so a row too
    // many would read past the end of expected.
    ASSERT_EQ(printers.size(), c.expected.size());
    for (size_t i = 0; i < printers.size(); ++i) {
      EXPECT_EQ(printers[i].printer, c.expected[i].printer);
      EXPECT_EQ(printers[i].port, c.expected[i].port);
      EXPECT_EQ(printers[i].model, c.expected[i].model);
    }
  }
}

// A malformed inventory: refused at its line with its reason.
struct RefusedInventory {
  // The file's bytes as they are. Some cases hold bytes that are not UTF-8, which is why the trace
  // may print oddly.
  std::string text;
  size_t line;
  // A part of the message, not the whole, so the wording around it may change without breaking the
  // case.
  const char* reason;
};

// Shared by the two tests of refusals. The checks are all EXPECT, so a wrong line does not hide a
// wrong reason in the same case.
void ExpectRefused(const RefusedInventory& c) {
  SCOPED_TRACE(c.text);
  std::vector<FleetPrinter> printers;
  // 0 is no line of a file, since lines count from 1. A refusal that leaves the line unset
  // therefore fails the check.
  size_t line = 0;
  std::string reason;
  EXPECT_FALSE(ParseInventory(c.text, printers, line, reason));
  EXPECT_EQ(line, c.line);
  EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
  // Nothing half-read goes on to the run.
  EXPECT_TRUE(printers.empty());
}

TEST(ParseInventory, NamesTheLineOfAMalformedFile) {
  const RefusedInventory cases[] = {
      {"", 1, "header"},
      {"# only a comment\n", 1, "header"},
      {"name,port,model\nA,p,m\n", 1, "header"},
      {"printer,port,model\nA,p\n", 2, "3 columns"},
      {"printer,port,model\nA,p,m,x\n", 2, "3 columns"},
      {"printer,port,model\nA,p,m\n\n# x\nB,p,\n", 5, "model is empty"},
      {"printer,port,model\n,p,m\n", 2, "name is empty"},
      {"printer,port,model\nA,p,m\nB,p,m\na,q,m\n", 4, "listed twice"},
      {"printer,port,model\n\"A,p,m\n", 2, "not closed"},
      {"printer,port,model\n\"A\"x,p,m\n", 2, "closing quote"},
      {"printer,port,model\nA,p,m\nB\xFF,p,m\n", 3, "not UTF-8"},
      // The report would write these bytes as U+FFFD: read, they would not come back the same.
      {"printer,port,model\nA\xC0\xAF,p,m\n", 2, "not UTF-8"},
      {"printer,port,model\nA,p,m\nB\xED\xA0\x80,p,m\n", 3, "not UTF-8"},
  };
  for (const RefusedInventory& c : cases) ExpectRefused(c);
}

// Columns after the first three are optional and found by their header names, and unknown ones
// such as site or x are skipped. That lets a report written by the fleet serve as an inventory.
TEST(ParseInventory, ReadsEachPrintersDesiredState) {
  struct Expected {
    // -1 stands for a row without a number. 0 cannot, because it is a valid preset number, as the
    // row "C,,m,0," shows.
    int number;
    // Empty when the row names no preset. A quoted name keeps its inner blanks, tabs and line
    // breaks, while blanks outside the quotes are dropped.
    std::string name;
    // The text of the exit column when the run failed, such as "3". It is empty for exit 0 and for
    // a file without that column. A row with a failed exit may lack number and name without the
    // file being refused.
    std::string failedExit;
  };
  struct Case {
    const char* name;
    std::string text;
    std::vector<Expected> expected;
  } cases[] = {
      {"no such columns", "printer,port,model,site\nA,p,m,3F\n", {{-1, "", ""}}},
      {"numbers, names or both",
       "printer,port,model,number,name\nA,,m,3,Slip\nB,,m,,Bill\nC,,m,0,\n",
       {{3, "Slip", ""}, {-1, "Bill", ""}, {0, "", ""}}},
      {"columns by their names, in any order",
       "printer,port,model,Name,x,NUMBER\nA,,m,Slip,y,255\n",
       {{255, "Slip", ""}}},
      {"a report of current read back, a failed printer without state",
       u8"printer,port,model,exit,error,number,state,name,paperPathCode,paperPath\r\n"
       u8"A,LPT1:,m,0,,2,current,請求書,3,カット紙\r\n"
       u8"B,,m,3,\"TrellumCmd: printer \"\"B\"\": cannot be reached, no channel\",,,,,\r\n",
       {{2, u8"請求書", ""}, {-1, "", "3"}}},
      {"every printer failed", "printer,port,model,exit,number,name\nA,,m,8,,\n", {{-1, "", "8"}}},
      {"quoted names exactly: blanks, line breaks, a quote",
       "printer,port,model,number,name\nA,,m,1,\" Slip, \"\"A\"\"\r\nB\n\t\"\n\"#2\",,m, 2 ,  \"x\"  \n",
       {{1, " Slip, \"A\"\r\nB\n\t", ""}, {2, "x", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<FleetPrinter> printers;
    size_t line = 99;
    std::string reason;
    // A failed ASSERT leaves the whole test, so the lookup after the loop runs only when all the
    // cases have parsed with the expected number of rows.
    ASSERT_TRUE(ParseInventory(c.text, printers, line, reason)) << reason << " at " << line;
    ASSERT_EQ(printers.size(), c.expected.size());
    for (size_t i = 0; i < printers.size(); ++i) {
      EXPECT_EQ(printers[i].number, c.expected[i].number) << i;
      EXPECT_EQ(printers[i].presetName, c.expected[i].name) << i;
      EXPECT_EQ(printers[i].failedExit, c.expected[i].failedExit) << i;
    }
  }
  // The second row's printer is "#2", quoted, not a comment.
  std::vector<FleetPrinter> printers;
  size_t line = 0;
  std::string reason;
  // The case is picked by its position: index 5 is "quoted names exactly". A case inserted before
  // it changes what this reads, so the index has to move with it.
  ASSERT_TRUE(ParseInventory(cases[5].text, printers, line, reason));
  EXPECT_EQ(printers[1].printer, "#2");
}

// Once one row names a preset, each row that did not fail must name one too, or the whole file is
// refused. Otherwise a run would set some printers and silently pass over others.
TEST(ParseInventory, RefusesADesiredStateThatIsNotWhole) {
  const RefusedInventory cases[] = {
      {"printer,port,model,number\nA,,m,3\nB,,m,\n", 3, "names no preset (number or name), but line 2 does"},
      {"printer,port,model,name\nA,,m,\n\nB,,m,Slip\n", 2, "but line 4 does"},
      {"printer,port,model,number\nA,,m,256\n", 2, "\"256\" is not one from 0 to 255"},
      {"printer,port,model,number\nA,,m,-1\n", 2, "from 0 to 255"},
      {"printer,port,model,number\nA,,m,0x3\n", 2, "from 0 to 255"},
      {"printer,port,model,number\nA,,m,1000\n", 2, "from 0 to 255"},
      {"printer,port,model,number,name\nA,,m,1\n", 2, "5 columns (the header's) expected, 4 found"},
      {"printer,port,model,number,name\nA,,m,1,\"x\ny\nB,,m,2,z\n", 2, "not closed"},
      {"printer,port,model,number,name\nA,,m,1,\"x\ny\"\nB,,m,2,z\nA,,m,3,w\n", 5, "listed twice"},
  };
  for (const RefusedInventory& c : cases) ExpectRefused(c);
}

// The CSV report of current is a desired-state inventory: each printer's number and name read
// back exactly, whatever its texts hold, and a failed printer has no state.
TEST(FleetReport, CsvOfCurrentReadsBackAsTheDesiredState) {
  // The names and ports hold what CSV and the inventory reader treat specially: commas, quotes, a
  // line break, a leading # and blanks at the ends. Numbers 0 and 255 are the two ends of the
  // range.
  struct Case {
    FleetPrinter printer;
    // -1 in the case that fails, because its row must read back as a printer without a state.
    int number;
    std::string name;
    unsigned long exitCode;
  } cases[] = {
      {{u8"経理 1", "LPT1:", "ZQ-5000"}, 2, u8"請求書", 0},
      {{"Floor 3, \"east\"", "\\\\srv\\q", "ZQ"}, 0, u8"[通常]", 0},
      {{"#3", "", "ZQ"}, 7, " Slip,\r\n\"A\"\t", 0},
      {{" padded ", "", "ZQ"}, 255, "#x", 0},
      {{"Gone", "", "ZQ"}, -1, "", 3},
  };
  std::vector<FleetRow> rows;
  for (const Case& c : cases) {
    // The shape a single run of current writes: an array of one preset. The name goes through
    // JsonString because it may hold quotes, tabs and line breaks, which cannot stand raw in a
    // JSON string.
    const std::string out = "[\r\n  {\"number\": " + std::to_string(c.number) + ", \"name\": " + JsonString(c.name) +
                            ", \"state\": \"current\", \"paperPathCode\": null, \"paperPath\": \"\"}\r\n]\r\n";
    // A failed run gets no output, just its error line. That line holds the byte 0xFF, and
    // ParseInventory refuses a file that is not UTF-8, so the read-back succeeds only if the
    // report has put valid text in its place. The comma and quotes in it also need CSV quoting.
    rows.push_back(MakeFleetRow(CmdVerb::Current, c.printer, c.exitCode, c.exitCode ? "" : out,
                                c.exitCode ? "TrellumCmd: printer \"Gone\": cannot be reached, \xFF\r\n" : ""));
  }
  const std::string csv = FormatFleetCsv(CmdVerb::Current, rows);
  std::vector<FleetPrinter> printers;
  size_t line = 0;
  std::string reason;
  // The report goes in unedited. Its extra columns (exit, error, state and the paper path) must
  // not disturb the reader, and the CSV is printed on failure so the refused line can be looked
  // up.
  ASSERT_TRUE(ParseInventory(csv, printers, line, reason)) << reason << " at " << line << "\n" << csv;
  ASSERT_EQ(printers.size(), std::size(cases));
  for (size_t i = 0; i < printers.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(printers[i].printer, cases[i].printer.printer);
    EXPECT_EQ(printers[i].port, cases[i].printer.port);
    EXPECT_EQ(printers[i].model, cases[i].printer.model);
    EXPECT_EQ(printers[i].number, cases[i].number);
    EXPECT_EQ(printers[i].presetName, cases[i].name);
    // The exit code comes back as decimal text, "3" for the printer that failed, and as an empty
    // text where the run gave 0.
    EXPECT_EQ(printers[i].failedExit, cases[i].exitCode ? std::to_string(cases[i].exitCode) : "");
  }
}

// The result follows the order of the installed printers, not of the models. Models and printer
// names are both compared without case, and of two entries for one printer the first is kept:
// "Floor 2" with its share stays, "floor 2" on LPT3: goes.
TEST(ChooseKnownPrinters, TakesPrintersWhoseDriverIsAModelOfTheStore) {
  const std::vector<InstalledPrinter> installed = {
      {"Office laser", "USB001", "Generic Laser"},
      {u8"経理 1", "LPT1:", "ZQ-5000"},
      {"Floor 2", "\\\\srv\\floor2", "zq-5000"},  // a connected printer, the model in another case
      {"Floor 3", "LPT2:", "ZQ-7000"},
      {"floor 2", "LPT3:", "ZQ-5000"},  // the same printer listed again
  };
  // ZQ-9000 has no printer and adds no row. The chosen printer keeps the model as its driver
  // spells it, "zq-5000", not as the list of models does.
  const std::vector<FleetPrinter> chosen = ChooseKnownPrinters(installed, {"ZQ-5000", "ZQ-7000", "ZQ-9000"});
  const std::vector<FleetPrinter> expected = {
      {u8"経理 1", "LPT1:", "ZQ-5000"}, {"Floor 2", "\\\\srv\\floor2", "zq-5000"}, {"Floor 3", "LPT2:", "ZQ-7000"}};
  ASSERT_EQ(chosen.size(), expected.size());
  for (size_t i = 0; i < chosen.size(); ++i) {
    EXPECT_EQ(chosen[i].printer, expected[i].printer);
    EXPECT_EQ(chosen[i].port, expected[i].port);
    EXPECT_EQ(chosen[i].model, expected[i].model);
  }
  EXPECT_TRUE(ChooseKnownPrinters(installed, {}).empty());
  EXPECT_TRUE(ChooseKnownPrinters({}, {"ZQ-5000"}).empty());
}

TEST(QuoteArgument, SplitsBackToTheSameArgument) {
  // The hard cases are backslashes before a quote or at the end, the empty argument, and white
  // space other than a blank. ソ and 表 each end in the byte 0x5C in Shift JIS, so code that went
  // through that code page byte by byte would see backslashes there.
  const std::vector<std::string> args = {
      "plain",      "",       "two words", "say \"hi\"", "C:\\dir\\", "C:\\dir with blank\\",
      "\\\\srv\\q", "a\\\"b", "trail\\\\", "\"",         "\t",        u8"経理 月末",
      u8"ソ\\表",   "cr\rin", "\r",        "lf\n",       "end\r\n",   "v\vt"};
  for (const std::string& arg : args) {
    SCOPED_TRACE(arg);
    const std::string quoted = platform::QuoteArgument(arg);
    EXPECT_EQ(SplitArguments(quoted), Args{arg}) << quoted;
    // The same argument between two others. A closing quote that is escaped by mistake, or an
    // empty argument that vanishes, would change the neighbours or their number, which the check
    // above cannot always tell.
    EXPECT_EQ(SplitArguments("x " + quoted + " y"), (Args{"x", arg, "y"})) << quoted;
  }
  EXPECT_EQ(platform::QuoteArgument("plain"), "plain");
  // The blank calls for quotes, and the backslash at the end is doubled. A single one would escape
  // the closing quote, and the argument would run on into the next.
  EXPECT_EQ(platform::QuoteArgument("C:\\a b\\"), "\"C:\\a b\\\\\"");
}

// Follows a fleet's options into a child's arguments, through the joined command line, and back
// through the parser the child uses. The options that make the run a fleet (/INVENTORY, /ALL) must
// not be passed on.
TEST(ChildArguments, TheSingleRunOfOnePrinter) {
  CmdArguments fleet;
  std::string error;
  ASSERT_TRUE(
      ParseCmdArguments({"ensure", "/NAME", u8"月末伝票", "/INVENTORY", "f.csv", "/TRACE", "C:\\t.log"}, fleet, error))
      << error;
  const FleetPrinter printer{"Floor \"3\"", "\\\\srv\\q", "ZQ"};
  // The port goes in as /O because this printer has one, and the timeout of 17 as /TIMEOUT. The
  // calls below with an empty port and a timeout of 0 leave both options out.
  const Args args = ChildArguments(fleet, printer, 17);
  EXPECT_EQ(args, (Args{"ensure", "/P", "Floor \"3\"", "/M", "ZQ", "/O", "\\\\srv\\q", "/NAME", u8"月末伝票", "/YES",
                        "/FORMAT", "json", "/TRACE", "C:\\t.log", "/TIMEOUT", "17"}));
  // The child's command line gives the child exactly these arguments, which it accepts.
  const std::string line = platform::JoinCommandLine("C:\\Program Files\\Trellum\\TrellumCmd.exe", args);
  Args split = SplitArguments(line);
  ASSERT_FALSE(split.empty());
  EXPECT_EQ(split.front(), "C:\\Program Files\\Trellum\\TrellumCmd.exe");
  // The first item is the program's path, which ParseCmdArguments does not expect among the
  // arguments.
  split.erase(split.begin());
  EXPECT_EQ(split, args);
  CmdArguments child;
  ASSERT_TRUE(ParseCmdArguments(split, child, error)) << error;
  EXPECT_FALSE(child.IsFleet());
  EXPECT_EQ(child.printer, printer.printer);
  EXPECT_EQ(child.format, OutputFormat::Json);
  EXPECT_TRUE(child.yes);

  // The same object is parsed into again and again. The expected arguments no longer hold the name
  // and trace file of the first call, so each parse has to start from fresh values.
  ASSERT_TRUE(ParseCmdArguments({"list", "/ALL", "/FORMAT", "csv"}, fleet, error)) << error;
  // The fleet's own format is csv, yet the child is told json, the form MakeFleetRow reads. list
  // changes nothing on the printer and gets no /YES, unlike select and ensure.
  EXPECT_EQ(ChildArguments(fleet, {"A", "", "M"}, 0), (Args{"list", "/P", "A", "/M", "M", "/FORMAT", "json"}));
  ASSERT_TRUE(ParseCmdArguments({"select", "/N", "4", "/ALL"}, fleet, error)) << error;
  EXPECT_EQ(ChildArguments(fleet, {"A", "", "M"}, 0),
            (Args{"select", "/P", "A", "/M", "M", "/N", "4", "/YES", "/FORMAT", "json"}));

  // Each printer's own preset: its number, with the name that number must have, or its name.
  ASSERT_TRUE(ParseCmdArguments({"ensure", "/INVENTORY", "before.csv"}, fleet, error)) << error;
  FleetPrinter numbered{"A", "", "M"};
  // 0 is a real preset and must give "/N 0". A check for a number above 0 would drop it and leave
  // the name alone.
  numbered.number = 0;
  numbered.presetName = u8"[通常]";
  EXPECT_EQ(ChildArguments(fleet, numbered, 0),
            (Args{"ensure", "/P", "A", "/M", "M", "/N", "0", "/NAME", u8"[通常]", "/YES", "/FORMAT", "json"}));
  // No number is set here, so /N is left out and the child finds the preset by its name.
  FleetPrinter named{"B", "", "M"};
  named.presetName = "Slip";
  EXPECT_EQ(ChildArguments(fleet, named, 0),
            (Args{"ensure", "/P", "B", "/M", "M", "/NAME", "Slip", "/YES", "/FORMAT", "json"}));
  // The arguments are built from fleet before the parser is entered, as a list of their own, so
  // parsing back into the same object does not disturb its input.
  ASSERT_TRUE(ParseCmdArguments(Args(ChildArguments(fleet, numbered, 0)), fleet, error)) << error;
  EXPECT_EQ(fleet.number, 0);
  EXPECT_EQ(fleet.presetName, u8"[通常]");
  // A check's children check too.
  ASSERT_TRUE(ParseCmdArguments({"ensure", "/N", "0", "/ALL", "/WHATIF"}, fleet, error)) << error;
  // /WHATIF has to reach the child, since the child is what talks to the printer. Without it the
  // fleet's check would become a real select.
  EXPECT_EQ(ChildArguments(fleet, {"A", "", "M"}, 0),
            (Args{"ensure", "/P", "A", "/M", "M", "/N", "0", "/YES", "/WHATIF", "/FORMAT", "json"}));
}

TEST(ParseJson, ReadsWhatTheSingleRunWrites) {
  JsonValue value;
  ASSERT_TRUE(
      ParseJson(u8"[\r\n  {\"number\": 2, \"name\": \"請求書\\\"\\u00e9\\ud83d\\ude00\", \"state\": \"current\", "
                u8"\"paperPathCode\": null, \"paperPath\": \"\"}\r\n]\r\n",
                value));
  ASSERT_EQ(value.kind, JsonValue::Kind::Array);
  ASSERT_EQ(value.items.size(), 1u);
  EXPECT_EQ(value.items[0].TextOf("number"), "2");
  EXPECT_EQ(value.items[0].TextOf("name"), u8"請求書\"é😀");
  EXPECT_EQ(value.items[0].Find("paperPathCode")->kind, JsonValue::Kind::Null);
  // The output is on one line with ", " and ": " between the parts, whatever line breaks the input
  // had. Characters outside ASCII are written as themselves, and the quote keeps its escape.
  EXPECT_EQ(WriteJson(value),
            u8"[{\"number\": 2, \"name\": \"請求書\\\"é😀\", \"state\": \"current\", "
            u8"\"paperPathCode\": null, \"paperPath\": \"\"}]");
  ASSERT_TRUE(ParseJson("{\"before\": null, \"after\": {}, \"changed\": false}", value));
  EXPECT_FALSE(value.Find("changed")->boolean);
  // A false boolean alone does not show that the member was read as one, so its kind is checked
  // too.
  EXPECT_EQ(value.Find("changed")->kind, JsonValue::Kind::Bool);

  // Covers an empty text, values cut short, a trailing comma, a missing colon, text after the
  // value, a key that is no string and an unknown escape. The last one is arrays nested too deep:
  // the depth is limited, so a child's output cannot drive the parser into unbounded nesting.
  for (const char* bad : {"", "[", "[1,]", "{\"a\" 1}", "\"open", "[1] x", "nul", "{1: 2}", "\"\\q\"",
                          "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]"}) {
    EXPECT_FALSE(ParseJson(bad, value)) << bad;
  }
  // A number is read only as JSON writes one, since the report writes it back as it was read.
  for (const char* bad : {"22.", "-", "e", "1e", "1e+", ".5", "01", "+1", "--1", "1.e5", "[1-2]", "0x1"}) {
    EXPECT_FALSE(ParseJson(bad, value)) << bad;
  }
  for (const char* good : {"0", "-0", "10", "-0.5e+3", "2E-7", "1.25"}) {
    ASSERT_TRUE(ParseJson(good, value)) << good;
    // The spelling is kept, not just the value: "2E-7" stays so and is not turned into another
    // form of the same number.
    EXPECT_EQ(WriteJson(value), good);
  }
}

// The two targets of the tests below. kA has a port; kB has none, and its name takes more bytes
// than characters, which matters for the table's columns.
const FleetPrinter kA{"A", "LPT1:", "ZQ"};
const FleetPrinter kB{u8"経理", "", "ZQ"};

// Two presets as a list run writes them. The first has a null code and an empty path, the second a
// comma in its name, which CSV has to quote.
const char* const kListOut =
    "[\r\n  {\"number\": 0, \"name\": \"[x]\", \"state\": \"available\", \"paperPathCode\": null, \"paperPath\": "
    "\"\"},\r\n"
    "  {\"number\": 2, \"name\": \"Bill, B\", \"state\": \"current\", \"paperPathCode\": 3, \"paperPath\": \"Cut\"}\r\n"
    "]\r\n";

// A row carries either a result or an error. A failing exit code is kept with the first line of
// standard error, without its line end. An exit of 0 counts as success only when the output also
// has the shape of the command.
TEST(MakeFleetRow, MergesWhatTheRunGave) {
  struct Case {
    const char* name;
    // Unsigned, because a Windows process can end with a status such as 0xC0000005, which is
    // 3221225477 in the message and does not fit a signed 32-bit value.
    unsigned long exitCode;
    std::string out;
    std::string err;
    // Differs from exitCode where a run ended with 0 but its output could not be read: the row
    // then gets 9, so that it counts as failed.
    unsigned long rowExit;
    std::string error;
    JsonValue::Kind result;
  } cases[] = {
      {"success", 0, kListOut, "", 0, "", JsonValue::Kind::Array},
      {"refusal with its line", 7, "", "TrellumCmd: printer \"A\": a selection dialog for this printer is open\r\n", 7,
       "TrellumCmd: printer \"A\": a selection dialog for this printer is open", JsonValue::Kind::Null},
      {"only the first line", 3, "", "line one\r\nline two\r\n", 3, "line one", JsonValue::Kind::Null},
      {"a crash without a line", 0xC0000005, "[", "", 0xC0000005, "the run ended with exit code 3221225477 and no line",
       JsonValue::Kind::Null},
      {"unreadable output", 0, "[{\"number\": ", "", 9, "the run's output could not be read", JsonValue::Kind::Null},
      // JSON, but not what a single run of the command writes: no row of a success without its result.
      {"another shape", 0, "{\"selected\": 2}", "", 9, "the run's output could not be read", JsonValue::Kind::Null},
      {"no preset number", 0, "[{\"number\": \"x\", \"name\": \"A\"}]", "", 9, "the run's output could not be read",
       JsonValue::Kind::Null},
      {"a number no preset has", 0, "[{\"number\": 256, \"name\": \"A\"}]", "", 9, "the run's output could not be read",
       JsonValue::Kind::Null},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases are read as the output of list, which is why {"selected": 2}, well-formed JSON, is
    // refused as another shape.
    const FleetRow row = MakeFleetRow(CmdVerb::List, kA, c.exitCode, c.out, c.err);
    EXPECT_EQ(row.target.printer, "A");
    EXPECT_EQ(row.exitCode, c.rowExit);
    EXPECT_EQ(row.error, c.error);
    EXPECT_EQ(row.result.kind, c.result);
  }
}

// The order of precedence is cancel (130), timeout (8), a failed printer (10), a change that would
// be made (11), then 0. With mixed rows that were both timed out and cancelled the answer is 130.
TEST(FleetExitCode, CancelThenTimeoutThenFailures) {
  const std::vector<FleetRow> good = {MakeFleetRow(CmdVerb::List, kA, 0, kListOut, ""),
                                      MakeFleetRow(CmdVerb::List, kB, 0, kListOut, "")};
  const std::vector<FleetRow> mixed = {MakeFleetRow(CmdVerb::List, kA, 0, kListOut, ""),
                                       MakeFleetRow(CmdVerb::List, kB, 6, "", "x")};
  // A check (/WHATIF): 11 where a real run would change the printer.
  const char* const check = "{\"before\": null, \"after\": {\"number\": 3}, \"changed\": true, \"whatIf\": true}";
  const std::vector<FleetRow> change = {MakeFleetRow(CmdVerb::List, kA, 0, kListOut, ""),
                                        MakeFleetRow(CmdVerb::Ensure, kB, 11, check, "")};
  // One printer that would change and one that failed. The failure must win and give 10, or a
  // caller would take 11 for a check that reached all the printers.
  const std::vector<FleetRow> changeAndFailed = {MakeFleetRow(CmdVerb::Ensure, kA, 11, check, ""),
                                                 MakeFleetRow(CmdVerb::List, kB, 6, "", "x")};
  struct Case {
    // Points at the lists above, which outlive the table, so several cases share the same rows.
    const std::vector<FleetRow>* rows;
    bool timedOut;
    bool cancelled;
    int code;
  } cases[] = {
      {&good, false, false, 0},
      {&mixed, false, false, 10},
      {&good, true, false, 8},
      {&mixed, true, true, 130},
      {&good, false, true, 130},
      {&change, false, false, 11},
      {&changeAndFailed, false, false, 10},
      {&change, true, false, 8},
  };
  for (const Case& c : cases) EXPECT_EQ(FleetExitCode(*c.rows, c.timedOut, c.cancelled), c.code);
  // A fleet without printers has nothing that failed and ends with 0.
  EXPECT_EQ(FleetExitCode({}, false, false), 0);
}

TEST(FleetReport, ListInEachFormat) {
  const std::vector<FleetRow> rows = {
      MakeFleetRow(CmdVerb::List, kA, 0, kListOut, ""),
      MakeFleetRow(CmdVerb::List, kB, 3, "",
                   u8"TrellumCmd: printer \"経理\": the printer cannot be reached (no command channel)\r\n"),
  };
  // A printer that succeeded has a null error, and one that failed has null presets, so both
  // members are present in each row. The std::string in the middle is needed because two plain
  // literals cannot be joined with +.
  EXPECT_EQ(FormatFleetJson(CmdVerb::List, rows),
            "[\r\n"
            "  {\"printer\": \"A\", \"port\": \"LPT1:\", \"model\": \"ZQ\", \"exit\": 0, \"error\": null, \"presets\": "
            "[{\"number\": 0, \"name\": \"[x]\", \"state\": \"available\", \"paperPathCode\": null, \"paperPath\": "
            "\"\"}, {\"number\": 2, \"name\": \"Bill, B\", \"state\": \"current\", \"paperPathCode\": 3, "
            "\"paperPath\": \"Cut\"}]},\r\n" +
                std::string(u8"  {\"printer\": \"経理\", \"port\": \"\", \"model\": \"ZQ\", \"exit\": 3, \"error\": "
                            u8"\"TrellumCmd: printer \\\"経理\\\": the printer cannot be reached (no command "
                            u8"channel)\", \"presets\": null}\r\n") +
                "]\r\n");
  // list gives a line for each preset, with the printer's columns and exit repeated. A null code
  // and an empty path both become an empty field. The failed printer still has a line, with its
  // five preset columns empty.
  EXPECT_EQ(FormatFleetCsv(CmdVerb::List, rows),
            "printer,port,model,exit,error,number,state,name,paperPathCode,paperPath\r\n"
            "A,LPT1:,ZQ,0,,0,available,[x],,\r\n"
            "A,LPT1:,ZQ,0,,2,current,\"Bill, B\",3,Cut\r\n" +
                std::string(u8"経理,,ZQ,3,\"TrellumCmd: printer \"\"経理\"\": the printer cannot be reached (no "
                            u8"command channel)\",,,,,\r\n"));
  // Columns are padded by display width: 経理 is two characters but four columns wide, so five
  // blanks bring it to the same column as "Printer" with two. The error loses its "TrellumCmd:
  // printer ..." start here, as the first column names the printer already; JSON and CSV keep the
  // whole line.
  EXPECT_EQ(FormatFleetTable(CmdVerb::List, rows),
            "Printer  Exit  Result\r\n"
            "A        0     2 presets, current: 2 Bill, B\r\n" +
                std::string(u8"経理     3     the printer cannot be reached (no command channel)\r\n") +
                "2 printers: 1 done, 1 failed\r\n");
}

TEST(FleetReport, EachCommandsResult) {
  // Object texts to be set into each command's own frame: an array for current, "selected" for
  // select, "before" and "after" for ensure.
  const std::string preset =
      "{\"number\": 3, \"name\": \"Slip\", \"state\": \"current\", \"paperPathCode\": 2, \"paperPath\": \"Rear\"}";
  const std::string before =
      "{\"number\": 2, \"name\": \"Bill\", \"state\": \"current\", \"paperPathCode\": 3, \"paperPath\": \"Cut\"}";
  struct Case {
    CmdVerb verb;
    std::string out;
    const char* json;  // the result's members
    const char* csv;   // the line after the header
    // A part of the printer's line in the table, with its line end, so nothing may follow the
    // text.
    const char* table;
  } cases[] = {
      {CmdVerb::Current, "[\r\n  " + preset + "\r\n]\r\n", "\"current\": {\"number\": 3, \"name\": \"Slip\", ",
       "A,LPT1:,ZQ,0,,3,current,Slip,2,Rear\r\n", "3 Slip\r\n"},
      {CmdVerb::Select, "{\"selected\": " + preset + "}\r\n", "\"selected\": {\"number\": 3, ",
       "A,LPT1:,ZQ,0,,3,current,Slip,2,Rear\r\n", "3 Slip: select sent and accepted\r\n"},
      {CmdVerb::Ensure, "{\"before\": " + before + ", \"after\": " + preset + ", \"changed\": true}\r\n",
       "\"before\": {\"number\": 2, ", "A,LPT1:,ZQ,0,,true,2,Bill,3,current,Slip,2,Rear\r\n",
       "3 Slip: select sent and accepted (was 2 Bill)\r\n"},
      {CmdVerb::Ensure, "{\"before\": null, \"after\": " + preset + ", \"changed\": false}\r\n",
       "\"before\": null, \"after\": {\"number\": 3, ", "A,LPT1:,ZQ,0,,false,,,3,current,Slip,2,Rear\r\n",
       "3 Slip was current already\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    const std::vector<FleetRow> rows = {MakeFleetRow(c.verb, kA, 0, c.out, "")};
    const std::string json = FormatFleetJson(c.verb, rows);
    // Looks for the result directly after "error": null, which checks the order of the members as
    // well as their presence.
    EXPECT_NE(json.find(std::string("\"error\": null, ") + c.json), std::string::npos) << json;
    const std::string csv = FormatFleetCsv(c.verb, rows);
    // Cuts off the header by its first line end and compares all the rest, so a surplus line would
    // fail too. In ensure's line a null before leaves beforeNumber and beforeName empty:
    // "false,,,3,current".
    EXPECT_EQ(csv.substr(csv.find("\r\n") + 2), c.csv);
    EXPECT_NE(FormatFleetTable(c.verb, rows).find(c.table), std::string::npos) << FormatFleetTable(c.verb, rows);
  }
  // A check: the would-change row keeps its result, and every row says it was a check.
  const std::vector<FleetRow> checked = {
      MakeFleetRow(CmdVerb::Ensure, kA, 11,
                   "{\"before\": " + before + ", \"after\": " + preset + ", \"changed\": true, \"whatIf\": true}", ""),
      MakeEndedRow(kB, 8, "timed out")};
  // The third argument marks the report as a check. It is given for the whole fleet, since a
  // printer that timed out has no output of its own to say so.
  const std::string json = FormatFleetJson(CmdVerb::Ensure, checked, true);
  EXPECT_NE(json.find("\"exit\": 11, \"error\": null, \"before\": {\"number\": 2, "), std::string::npos) << json;
  EXPECT_NE(json.find("\"changed\": true, \"whatIf\": true},"), std::string::npos) << json;
  EXPECT_NE(json.find("\"changed\": null, \"whatIf\": true}\r\n"), std::string::npos) << json;
  // whatIf comes after all the other columns, so theirs keep their places. kB timed out and has
  // eight empty columns, from changed to paperPath, before its true.
  EXPECT_EQ(FormatFleetCsv(CmdVerb::Ensure, checked, true),
            "printer,port,model,exit,error,changed,beforeNumber,beforeName,number,state,name,paperPathCode,paperPath,"
            "whatIf\r\nA,LPT1:,ZQ,11,,true,2,Bill,3,current,Slip,2,Rear,true\r\n" +
                std::string(u8"経理,,ZQ,8,timed out,,,,,,,,,true\r\n"));
  const std::string table = FormatFleetTable(CmdVerb::Ensure, checked, true);
  // Exit 11 is worded as what would happen, not as "select sent and accepted", and the closing
  // line says again that nothing was sent.
  EXPECT_NE(table.find("3 Slip: select would be sent (was 2 Bill)"), std::string::npos) << table;
  EXPECT_NE(table.find("a check (/WHATIF): nothing was sent"), std::string::npos) << table;

  // A failed ensure has null results and empty columns, never a guess.
  const std::vector<FleetRow> failed = {MakeEndedRow(kA, 8, "timed out")};
  // Without the third argument the report has no whatIf member, and the row ends with "changed":
  // null rather than false, as it is not known whether the printer changed.
  EXPECT_NE(FormatFleetJson(CmdVerb::Ensure, failed)
                .find("\"exit\": 8, \"error\": \"timed out\", \"before\": null, \"after\": null, \"changed\": null"),
            std::string::npos);
  EXPECT_EQ(FormatFleetCsv(CmdVerb::Ensure, failed).substr(FormatFleetCsv(CmdVerb::Ensure, failed).find("\r\n") + 2),
            "A,LPT1:,ZQ,8,timed out,,,,,,,,\r\n");
}

// A child's output is outside input: whatever it wrote, with whatever exit code, each format
// gives that printer exactly one row, and the JSON report still reads back.
TEST(FleetReport, AnyOutputWithAnyExitCodeIsOneRow) {
  // Mostly valid JSON of the wrong shape or type for the command, with an empty text among them.
  // The formatters must not rely on a member being there or having its usual kind.
  const char* const outputs[] = {"[]",
                                 "[]\r\n",
                                 "{}",
                                 "[1]",
                                 "[[]]",
                                 "null",
                                 "\"x\"",
                                 "",
                                 "{\"selected\": 5}",
                                 "{\"before\": 1, \"after\": [], \"changed\": \"yes\"}",
                                 "{\"before\": null, \"after\": null, \"changed\": null}"};
  const unsigned long codes[] = {0, 6, 0xC0000005};
  // Four commands, eleven outputs and three exit codes give 132 combinations, so the trace names
  // all three to tell which one failed.
  for (CmdVerb verb : {CmdVerb::List, CmdVerb::Current, CmdVerb::Select, CmdVerb::Ensure}) {
    for (const char* out : outputs) {
      for (unsigned long code : codes) {
        SCOPED_TRACE(std::string(out) + " exit " + std::to_string(code) + " verb " + std::to_string(int(verb)));
        const std::vector<FleetRow> rows = {MakeFleetRow(verb, kA, code, out, "")};
        JsonValue json;
        ASSERT_TRUE(ParseJson(FormatFleetJson(verb, rows), json));
        ASSERT_EQ(json.items.size(), 1u);
        const std::string csv = FormatFleetCsv(verb, rows);
        // Counting line feeds counts rows here, because none of these outputs or messages puts a
        // line break inside a field.
        const size_t lines = std::count(csv.begin(), csv.end(), '\n');
        EXPECT_GE(lines, 2u) << csv;
        // The header and one line. list is let off because it writes a line for each preset.
        EXPECT_TRUE(verb == CmdVerb::List || lines == 2u) << csv;
        const std::string table = FormatFleetTable(verb, rows);
        // The heading, the printer's line and the closing count. An error text with a line break
        // in it would raise the number.
        EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 3) << table;
      }
    }
  }
  // current's empty array with exit 0 is no preset: output of another shape, said so, never a guess.
  const std::vector<FleetRow> empty = {MakeFleetRow(CmdVerb::Current, kA, 0, "[]", "")};
  // The child's exit code of 0 is not kept: the row reports 9 with its message, in the same way in
  // all three formats.
  EXPECT_NE(FormatFleetJson(CmdVerb::Current, empty).find("\"current\": null"), std::string::npos);
  EXPECT_EQ(FormatFleetCsv(CmdVerb::Current, empty).substr(FormatFleetCsv(CmdVerb::Current, empty).find("\r\n") + 2),
            "A,LPT1:,ZQ,9,the run's output could not be read,,,,,\r\n");
  EXPECT_NE(FormatFleetTable(CmdVerb::Current, empty).find("the run's output could not be read"), std::string::npos);
}

TEST(ParseCmdArguments, FleetOptions) {
  CmdArguments a;
  std::string error;
  ASSERT_TRUE(ParseCmdArguments({"list", "/INVENTORY", "floor3.csv", "/PARALLEL", "64"}, a, error)) << error;
  EXPECT_TRUE(a.IsFleet());
  EXPECT_EQ(a.inventoryFile, "floor3.csv");
  EXPECT_EQ(a.parallel, 64);
  // Options are read in either case and may come before the command.
  ASSERT_TRUE(ParseCmdArguments({"/all", "current"}, a, error)) << error;
  EXPECT_TRUE(a.allPrinters);
  // 8 is the default. The parse before set 64, so this also shows that nothing is carried over
  // from one parse to the next.
  EXPECT_EQ(a.parallel, 8);
  ASSERT_TRUE(ParseCmdArguments({"ensure", "/NAME", u8"月末伝票", "/P", "p", "/M", "m", "/YES"}, a, error)) << error;
  EXPECT_EQ(a.verb, CmdVerb::Ensure);
  EXPECT_EQ(a.presetName, u8"月末伝票");
  // No number was given, so it stays -1 and the preset is looked up by name.
  EXPECT_EQ(a.number, -1);
  EXPECT_FALSE(a.IsFleet());
  ASSERT_TRUE(ParseCmdArguments({"select", "/NAME", "Slip", "/ALL", "/FORMAT", "json"}, a, error)) << error;
  EXPECT_TRUE(a.nameGiven);
  EXPECT_EQ(a.format, OutputFormat::Json);
  // Both: preset 1, which must be named Slip.
  ASSERT_TRUE(ParseCmdArguments({"select", "/ALL", "/N", "1", "/NAME", "Slip"}, a, error)) << error;
  EXPECT_EQ(a.number, 1);
  EXPECT_EQ(a.presetName, "Slip");
  // A preset on the command line holds for the whole fleet, so the rows' own presets are not used.
  EXPECT_FALSE(a.TakesOwnPresets());
  // ensure of an inventory without a preset: each printer's own, from its row.
  ASSERT_TRUE(ParseCmdArguments({"ensure", "/INVENTORY", "before.csv", "/YES"}, a, error)) << error;
  EXPECT_TRUE(a.TakesOwnPresets());

  struct Case {
    Args args;
    // A part of the message that tells the cases apart. 0 and 65 lie just outside the range of
    // /PARALLEL, whose upper end, 64, is accepted above.
    const char* reason;
  } cases[] = {
      {{"list", "/INVENTORY", "f", "/ALL"}, "not both"},
      {{"list", "/INVENTORY", "f", "/P", "p"}, "/P does not belong to a fleet"},
      {{"list", "/ALL", "/M", "m"}, "/M does not belong to a fleet"},
      {{"list", "/P", "p", "/M", "m", "/PARALLEL", "2"}, "belongs to a fleet"},
      {{"list", "/ALL", "/PARALLEL", "0"}, "1 to 64"},
      {{"list", "/ALL", "/PARALLEL", "65"}, "1 to 64"},
      {{"list", "/INVENTORY", ""}, "file name"},
      {{"list", "/ALL", "/NAME", "x"}, "/NAME does not belong to list"},
      {{"ensure", "/ALL"}, "preset number is missing"},
      {{"select", "/INVENTORY", "f"}, "preset number is missing"},  // each printer's own is ensure's
      {{"ensure", "/INVENTORY", "f", "/N", "256"}, "from 0 to 255"},
      {{"select", "/ALL", "/NAME", ""}, "needs a preset name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // The parser must both refuse and give a reason. What it leaves in a after a refusal is not
    // checked, so callers should not count on it.
    EXPECT_FALSE(ParseCmdArguments(c.args, a, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

}  // namespace
