// Numbers as text with leading zeros: what the trace's stamps and the paper path keys are made of.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/Digits.h"

namespace {

TEST(Digits, DecimalAndHexPaddedToTheirWidth) {
  struct Case {
    unsigned long value;
    int width;
    const char* decimal;
    const char* hex;
  } cases[] = {
      {0, 1, "0", "0"},
      {0, 4, "0000", "0000"},
      {7, 2, "07", "07"},
      {45, 3, "045", "02D"},
      {2026, 4, "2026", "07EA"},
      // A number longer than its width is never cut.
      {123456, 2, "123456", "1E240"},
      {0xAB, 4, "0171", "00AB"},
      {0xFFFFFFFFul, 4, "4294967295", "FFFFFFFF"},
      {0xFFFFFFFFul, 10, "4294967295", "00FFFFFFFF"},
  };
  for (const Case& c : cases) {
    std::string decimal = "x";
    digits::AppendDecimal(decimal, c.value, c.width);
    EXPECT_EQ(decimal, std::string("x") + c.decimal) << c.value;
    std::string hex;
    digits::AppendHex(hex, c.value, c.width);
    EXPECT_EQ(hex, c.hex) << c.value;
  }
  // The widest number of the host's unsigned long.
  std::string widest;
  digits::AppendDecimal(widest, ULONG_MAX);
  EXPECT_EQ(widest, std::to_string(ULONG_MAX));
}

}  // namespace
