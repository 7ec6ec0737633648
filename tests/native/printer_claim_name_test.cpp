// The machine-wide name of a printer's claim: one name for the names the table of running copies
// takes for one printer, another for every other printer.
//
// Two logon sessions (a scheduled task beside a user's dialog) cannot be shown under Wine, which
// runs every program in one session: that both meet one object rests on this name being in the
// global namespace and the same for both, which these cases check.
#include <gtest/gtest.h>

#include <string>

#include "app/PrinterClaimName.h"
#include "platform/Mbcs.h"

namespace {

const char* const kBase = "MORAV_Trellum";

std::string Claim(const std::string& table, mbcs::LeadByteRule isLead = mbcs::IsLeadByte) {
  return PrinterClaimName(kBase, table, isLead);
}

}  // namespace

TEST(PrinterClaimName, IsGlobalAndOfFixedLength) {
  const std::string longest(263, 'x');
  for (const std::string& table : {std::string("P"), std::string("\\\\server\\printer"), longest}) {
    const std::string name = Claim(table);
    EXPECT_EQ(name.rfind("Global\\MORAV_Trellum_Printer_", 0), 0u) << name;
    // One backslash only, after the namespace: a printer's own backslashes never reach the name.
    EXPECT_EQ(name.find('\\', 7), std::string::npos) << name;
    EXPECT_EQ(name.size(), std::string("Global\\MORAV_Trellum_Printer_").size() + 16) << name;
    EXPECT_EQ(name.find_first_not_of("0123456789abcdef", name.size() - 16), std::string::npos) << name;
  }
}

TEST(PrinterClaimName, SameForTheNamesTheTableTakesForOnePrinter) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"Printer-1", "printer-1", true},
      {"ZQ-5000 \x83\x66\x83\x82", "zq-5000 \x83\x66\x83\x82", true},  // デモ, Latin letters in either case
      {"Printer-1", "Printer-2", false},
      {"Printer", "Printer ", false},
      // 0x83 0x61 and 0x83 0x41 are two double-byte characters whose trail bytes are letters.
      {"\x83\x61", "\x83\x41", false},
      {"", "x", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.same, Claim(c.a) == Claim(c.b)) << c.a << " / " << c.b;
    // The table's own rule agrees.
    EXPECT_EQ(c.same, mbcs::EqualNoCase(c.a, c.b)) << c.a << " / " << c.b;
  }
}

TEST(PrinterClaimName, FollowsTheSystemCodePagesLeadBytes) {
  // Without double-byte characters every byte is a unit of its own and folds: 0x83 'A' and
  // 0x83 'a' are then one printer, as the table of such a system compares them.
  EXPECT_EQ(Claim("\x83"
                  "A",
                  mbcs::NoLeadByte),
            Claim("\x83"
                  "a",
                  mbcs::NoLeadByte));
  EXPECT_NE(Claim("\x83"
                  "A"),
            Claim("\x83"
                  "a"));
}

TEST(PrinterClaimName, EachTableHasItsOwnClaims) {
  EXPECT_NE(PrinterClaimName("MORAV_Trellum", "P"), PrinterClaimName("TestTable", "P"));
  EXPECT_EQ(PrinterClaimName("TestTable", "P").rfind("Global\\TestTable_Printer_", 0), 0u);
}

// Copies of different builds on one machine must meet the same object: the name never changes.
TEST(PrinterClaimName, StaysTheSameFromBuildToBuild) {
  // FNV-1a (64 bits) of the folded name "zq-5000 demo".
  EXPECT_EQ(Claim("ZQ-5000 Demo"), "Global\\MORAV_Trellum_Printer_8337403af3e79f9d");
}
