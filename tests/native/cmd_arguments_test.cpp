// The console program's command line: splitting into arguments, verbs, options and refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TrellumVersion.h"
#include "cmd/CmdArguments.h"

namespace {

using Args = std::vector<std::string>;

// Whole vectors are compared, so the number and order of arguments count as well as their text:
// blanks alone give no argument, an empty quoted pair gives one empty argument. Worked cases of
// the backslash rule: two before a quote (n = 1) leave one backslash and a quote that closes, so x
// becomes a separate argument; three (also n = 1) leave one backslash and a literal quote, so no
// quoted run opens and the blank after b still splits.
TEST(SplitArguments, FollowsTheRuntimeRules) {
  struct Case {
    const char* text;
    Args args;
  } cases[] = {
      {"", {}},
      {"  \t ", {}},
      {"list /P a", {"list", "/P", "a"}},
      {"/P \"My Printer\"  /M x", {"/P", "My Printer", "/M", "x"}},
      {"/P My\" \"Printer", {"/P", "My Printer"}},
      {"\"\"", {""}},
      {"a\"\"b", {"ab"}},
      // Inside quotes, a doubled quote is one quote.
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      // Backslashes count only before a quote: 2n give n and a quote that groups, 2n+1 give n
      // and a quote that stays.
      {"\\\\host\\queue", {"\\\\host\\queue"}},
      {"\"C:\\dir\\\\\" x", {"C:\\dir\\", "x"}},
      {"a\\\"b", {"a\"b"}},
      {"a\\\\\\\"b c", {"a\\\"b", "c"}},
      // A missing closing quote runs to the end.
      {"\"open ended", {"open ended"}},
      // The command line is UTF-8, which never uses an ASCII byte inside a character: a quote or
      // a backslash after a Japanese character is one ("あ" ends in 82, a Shift-JIS lead byte).
      {u8"/P \"ソフト表\" /M m", {"/P", u8"ソフト表", "/M", "m"}},
      {u8"あ\"x y\"", {u8"あx y"}},
      {u8"あ\\\"x y", {u8"あ\"x", "y"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitArguments(c.text), c.args) << c.text;
  }
}

// One CmdArguments is reused for all the calls, so the checks also show that a parse resets what
// the call before it had set. Verbs, option names and format words are given in mixed case.
TEST(ParseCmdArguments, AcceptsEachCommand) {
  CmdArguments a;
  std::string error;
  ASSERT_TRUE(ParseCmdArguments({"LIST", "/p", "Printer 1", "/M", "ZQ", "/O", "LPT1:", "/format", "JSON"}, a, error))
      << error;
  EXPECT_EQ(a.verb, CmdVerb::List);
  EXPECT_EQ(a.printer, "Printer 1");
  EXPECT_EQ(a.model, "ZQ");
  EXPECT_EQ(a.port, "LPT1:");
  EXPECT_EQ(a.format, OutputFormat::Json);

  ASSERT_TRUE(ParseCmdArguments({"current", "/P", "p", "/M", "m", "/FORMAT", "csv", "/TRACE", "t.log"}, a, error));
  EXPECT_EQ(a.verb, CmdVerb::Current);
  EXPECT_EQ(a.format, OutputFormat::Csv);
  EXPECT_EQ(a.traceFile, "t.log");
  EXPECT_FALSE(a.yes);

  ASSERT_TRUE(ParseCmdArguments({"select", "/P", "p", "/M", "m", "/N", "3", "/yes"}, a, error));
  EXPECT_EQ(a.verb, CmdVerb::Select);
  EXPECT_EQ(a.number, 3);
  EXPECT_TRUE(a.yes);
  // No /FORMAT here: Text is the default and must replace the Csv left by the call before.
  EXPECT_EQ(a.format, OutputFormat::Text);

  // 0 is the lowest number accepted, so it must not be taken for a missing /N.
  ASSERT_TRUE(ParseCmdArguments({"select", "/P", "p", "/M", "m", "/N", "0"}, a, error));
  EXPECT_EQ(a.number, 0);
  // The call before set yes; without /YES it must be false again.
  EXPECT_FALSE(a.yes);

  // select and ensure write what they did in any format, for scripts and for a fleet's rows.
  ASSERT_TRUE(ParseCmdArguments({"/FORMAT", "csv", "select", "/P", "p", "/M", "m", "/N", "1"}, a, error)) << error;
  EXPECT_EQ(a.format, OutputFormat::Csv);
  ASSERT_TRUE(ParseCmdArguments({"ensure", "/P", "p", "/M", "m", "/N", "1", "/FORMAT", "json"}, a, error)) << error;
  EXPECT_EQ(a.verb, CmdVerb::Ensure);
  EXPECT_EQ(a.format, OutputFormat::Json);
  EXPECT_FALSE(a.whatIf);
  ASSERT_TRUE(ParseCmdArguments({"ensure", "/P", "p", "/M", "m", "/N", "1", "/whatif"}, a, error)) << error;
  EXPECT_TRUE(a.whatIf);

  // A later option overrides an earlier one.
  ASSERT_TRUE(ParseCmdArguments({"list", "/P", "a", "/P", "b", "/M", "m"}, a, error));
  EXPECT_EQ(a.printer, "b");
}

// The word a verb is written with (a fleet's children get it) is the word that parses to it.
TEST(ParseCmdArguments, VerbWordsParseBack) {
  for (CmdVerb verb : {CmdVerb::List, CmdVerb::Current, CmdVerb::Select, CmdVerb::Ensure}) {
    CmdArguments a;
    std::string error;
    // select and ensure need /N, while list and current refuse it, so one fixed argument list
    // can't serve all four. The second form is tried only when the first is refused, and the
    // message then shows the error of the second.
    ASSERT_TRUE(ParseCmdArguments({CmdVerbWord(verb), "/P", "p", "/M", "m", "/N", "1"}, a, error) ||
                ParseCmdArguments({CmdVerbWord(verb), "/P", "p", "/M", "m"}, a, error))
        << CmdVerbWord(verb) << ": " << error;
    EXPECT_EQ(a.verb, verb) << CmdVerbWord(verb);
  }
  EXPECT_STREQ(CmdVerbWord(CmdVerb::Help), "");
}

// The verb may stand before, between or after the options. The parser must therefore take each
// option's value along with it, or "t.log" in the first case would be read as the command.
TEST(ParseCmdArguments, OptionsComeInAnyOrder) {
  struct Case {
    Args args;
    CmdVerb verb;
  } cases[] = {
      {{"/TRACE", "t.log", "list", "/P", "p", "/M", "m"}, CmdVerb::List},
      {{"/P", "p", "/M", "m", "current", "/FORMAT", "csv"}, CmdVerb::Current},
      {{"/YES", "/N", "4", "/P", "p", "select", "/M", "m", "/TIMEOUT", "30"}, CmdVerb::Select},
  };
  for (const Case& c : cases) {
    CmdArguments a;
    std::string error;
    ASSERT_TRUE(ParseCmdArguments(c.args, a, error)) << error;
    EXPECT_EQ(a.verb, c.verb);
    EXPECT_EQ(a.printer, "p");
    EXPECT_EQ(a.model, "m");
  }
  CmdArguments a;
  std::string error;
  // Whether /N and /YES are allowed depends on the verb, which comes after them here, so that
  // check can't be made while the options are being read. The refusal table holds the opposite
  // case, /N before list.
  ASSERT_TRUE(ParseCmdArguments({"/N", "4", "/YES", "/TIMEOUT", "30", "select", "/P", "p", "/M", "m"}, a, error));
  EXPECT_EQ(a.number, 4);
  EXPECT_TRUE(a.yes);
  EXPECT_EQ(a.timeoutSeconds, 30);
}

// A help request must win over errors that would otherwise refuse the line: the third case has an
// unknown command and an unknown option before it, and the cases that are only a help switch have
// no command at all.
TEST(ParseCmdArguments, HelpWinsAnywhere) {
  for (const Args& args : {Args{"/?"}, Args{"list", "/?"}, Args{"bogus", "/x", "/?"}, Args{"/HELP"}, Args{"-?"}}) {
    CmdArguments a;
    std::string error;
    EXPECT_TRUE(ParseCmdArguments(args, a, error)) << args[0];
    EXPECT_EQ(a.verb, CmdVerb::Help);
  }
}

// A version request also passes over an unknown command or a missing model. Help ranks higher
// whatever the order: in the last case /VERSION comes first and the verb is still Help.
TEST(ParseCmdArguments, VersionAnywhereUnlessHelpIsAsked) {
  struct Case {
    Args args;
    CmdVerb verb;
  } cases[] = {
      {{"/VERSION"}, CmdVerb::Version},
      {{"list", "/P", "p", "/version"}, CmdVerb::Version},
      {{"bogus", "/Version"}, CmdVerb::Version},
      {{"/VERSION", "/?"}, CmdVerb::Help},
  };
  for (const Case& c : cases) {
    CmdArguments a;
    std::string error;
    EXPECT_TRUE(ParseCmdArguments(c.args, a, error)) << c.args[0];
    EXPECT_EQ(a.verb, c.verb) << c.args[0];
  }
}

// The number cases mark the edges of 0 to 255: 256 is one too many, "1x" shows that the whole
// value must be numeric, and "0003" is refused although it would count as 3. "-1" is read as the
// value of /N, not as an option. An empty printer gets the same reason as an absent one.
TEST(ParseCmdArguments, RefusesWithAReason) {
  struct Case {
    Args args;
    const char* reason;
  } cases[] = {
      {{}, "no command"},
      {{"lst", "/P", "p", "/M", "m"}, "unknown command"},
      {{"list", "/M", "m"}, "printer is missing"},
      {{"list", "/P", "", "/M", "m"}, "printer is missing"},
      {{"list", "/P", "p"}, "model is missing"},
      {{"list", "/P", "p", "/M"}, "needs a value"},
      {{"list", "/P", "p", "/M", "m", "/FORMAT", "xml"}, "unknown format"},
      {{"list", "/P", "p", "/M", "m", "/N", "1"}, "does not belong"},
      {{"list", "/P", "p", "/M", "m", "/YES"}, "does not belong"},
      {{"current", "/P", "p", "/M", "m", "/WHATIF"}, "does not belong"},
      {{"select", "/P", "p", "/M", "m"}, "number is missing"},
      {{"select", "/P", "p", "/M", "m", "/N", "256"}, "0 to 255"},
      {{"select", "/P", "p", "/M", "m", "/N", "-1"}, "0 to 255"},
      {{"select", "/P", "p", "/M", "m", "/N", "1x"}, "0 to 255"},
      {{"select", "/P", "p", "/M", "m", "/N", ""}, "0 to 255"},
      {{"select", "/P", "p", "/M", "m", "/N", "0003"}, "0 to 255"},
      {{"list", "/P", "p", "/M", "m", "/X", "1"}, "unknown option"},
      {{"list", "/P", "p", "/M", "m", "stray"}, "unexpected argument"},
      {{"list", "/P", "p", "/M", "m", "/TRACE", ""}, "file name"},
      {{"/P", "p", "/M", "m"}, "no command given"},
      {{"list", "current", "/P", "p", "/M", "m"}, "unexpected argument"},
      {{"/N", "1", "list", "/P", "p", "/M", "m"}, "does not belong"},
      {{"/NAME", "x", "current", "/P", "p", "/M", "m"}, "does not belong"},
      {{"list", "/P", "p", "/M", "m", "/TIMEOUT", "0"}, "1 to 86400"},
      {{"list", "/P", "p", "/M", "m", "/TIMEOUT", "x"}, "1 to 86400"},
  };
  for (const Case& c : cases) {
    // New objects for each case, so the reason found below can only come from this call.
    CmdArguments a;
    std::string error;
    EXPECT_FALSE(ParseCmdArguments(c.args, a, error)) << c.reason;
    // Looks for the reason anywhere in the message, so the wording around it can change without
    // breaking the test.
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(CmdUsageText, StartsWithTheVersionLine) {
  // rfind with position 0 can match only at the start: it gives 0 when the usage text begins with
  // the version text and npos otherwise.
  EXPECT_EQ(CmdUsageText().rfind(CmdVersionText(), 0), 0u) << CmdUsageText();
  // TRELLUM_VERSION must be a string literal, since it is joined to its neighbours at compile
  // time. The text ends with its own line break.
  EXPECT_EQ(CmdVersionText(), "TrellumCmd " TRELLUM_VERSION "\n");
}

TEST(CmdUsageText, NamesEveryExitCode) {
  const std::string usage = CmdUsageText();
  for (int code : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 130}) {
    // The blanks are part of the search: two before the code and one after it keep code 1 from
    // being found in the entry for 10 or 13. The usage text must keep that layout, and a new exit
    // code has to be added to the list above to be checked.
    EXPECT_NE(usage.find("  " + std::to_string(code) + " "), std::string::npos) << code;
  }
}

}  // namespace
