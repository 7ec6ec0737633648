// The Windows runtime the tests stand on: code page 932, the system's lead-byte rules, and the
// program's small icon as the system loads it.
#include <windows.h>
#include <gtest/gtest.h>

#include "platform/Icon.h"
#include "platform/Mbcs.h"
#include "res/resource.h"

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

// The small icon is the resource's own small image: a large one scaled down would be 32 wide.
TEST(ProgramIcon, TheSmallIconIsTheResourcesSmallImage) {
  platform::Icon icon;
  ASSERT_TRUE(icon.LoadOfSize(IDR_MAINFRAME, GetSystemMetrics(SM_CXSMICON)));
  HICON small = icon.get();
  ICONINFO info = {};
  ASSERT_TRUE(GetIconInfo(small, &info));
  BITMAP bitmap = {};
  GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), bitmap.bmWidth);
  EXPECT_EQ(16, bitmap.bmWidth);
}
