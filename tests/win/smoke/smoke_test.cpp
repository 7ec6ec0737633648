// The Windows runtime the tests stand on: code page 932 and the system's lead-byte rules.
#include <windows.h>
#include <gtest/gtest.h>
#include "platform/Mbcs.h"

TEST(Runtime, AnsiCodePageIs932) { EXPECT_EQ(932u, GetACP()); }

TEST(Runtime, LeadBytesMatchTheSystem) {
  for (int c = 0; c < 256; ++c) {
    EXPECT_EQ(IsDBCSLeadByteEx(932, static_cast<BYTE>(c)) != 0, mbcs::IsLeadByte(static_cast<unsigned char>(c))) << c;
  }
}

TEST(Runtime, NoCaseCompareMatchesTheSystemForSingleByteLetters) {
  EXPECT_TRUE(mbcs::EqualNoCase("Printer-A", "pRINTER-a"));
  EXPECT_EQ(CSTR_EQUAL, CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, "Printer-A", -1, "pRINTER-a", -1));
}
