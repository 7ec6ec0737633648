// ZQPrinter where no usable ZQAPI.dll is found: no channels, no crash. The program runs with a
// current folder that holds a complete ZQAPI.dll, which must never be loaded from there.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/Unicode.h"
#include "printer/ChannelLibrary.h"
#include "printer/ChannelLibraryScope.h"
#include "printer/ChannelTypes.h"
#include "printer/ZQPrinter.h"

namespace {

// A null module stands for the running program itself. The result has no trailing backslash, so
// callers add one before a file name.
std::string FolderOf(HMODULE module) {
  char path[MAX_PATH] = "";
  GetModuleFileNameA(module, path, sizeof path);
  std::string text(path);
  return text.substr(0, text.find_last_of('\\'));
}

void ExpectNoPrinter() {
  // Declared before the printer, so the scope is still open when the printer is destroyed.
  ChannelLibraryScope channelLibrary;
  ZQPrinter printer("PRN", 1);
  for (DWORD code : {ChannelCommandRaw, ChannelCommand, ChannelData}) EXPECT_EQ(0, printer.QueryChannel(code)) << code;
  EXPECT_EQ(ResultNoChannel, printer.Send(BinaryData(3), ChannelCommand));
  BinaryData buffer(BinaryData::BYTE('k'), 2);
  EXPECT_EQ(ResultNoChannel, printer.Receive(buffer, 5000, ChannelCommand));
  EXPECT_EQ(2, buffer.GetLength());
}

// Guards the premise of the other tests: with no such file in the current folder, finding nothing
// loaded from there would prove nothing.
TEST(MissingLibrary, TheCurrentFolderOffersAZQAPIdll) {
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("ZQAPI.dll"));
}

TEST(MissingLibrary, NoPrinterIsKnownOnAnyThread) {
  ExpectNoPrinter();
  ExpectNoPrinter();
  std::thread worker(ExpectNoPrinter);
  worker.join();
  EXPECT_FALSE(ChannelLibrary::Get().IsLoaded());
}

TEST(MissingLibrary, NoLibraryComesFromOutsideTheProgramsFolder) {
  ChannelLibraryScope channelLibrary;
  ZQPrinter printer("PRN", 1);
  printer.QueryChannel(ChannelCommand);
  // GetModuleHandleA only finds modules already in the process, so the query above has to trigger
  // the load attempt first.
  HMODULE module = GetModuleHandleA("ZQAPI.dll");
#ifdef LIBRARY_BESIDE_PROGRAM
  ASSERT_NE(nullptr, module);
  EXPECT_EQ(FolderOf(nullptr), FolderOf(module));
#else
  EXPECT_EQ(nullptr, module) << "loaded from " << FolderOf(module);
#endif
}

// A system without the search flags (Windows 7 without the update that added them).
std::vector<std::string> g_asked;
HMODULE WINAPI LoadWithoutSearchFlags(LPCWSTR name, HANDLE file, DWORD flags) {
  g_asked.push_back(platform::Utf8(name));
  // Any call with a search flag fails as on such a system; a call without them reaches the real
  // loader. Both are recorded in g_asked.
  if (flags & (LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return LoadLibraryExW(name, file, flags);
}

TEST(MissingLibrary, WithoutTheSearchFlagsOnlyTheFileBesideTheProgramIsTried) {
  g_asked.clear();
  HMODULE module = ChannelLibrary::LoadModule(&LoadWithoutSearchFlags);
  // The first call is the one refused for its flags, the second the retry by full path. The
  // assertion also keeps the index 1 below in range.
  ASSERT_EQ(2u, g_asked.size());
  EXPECT_EQ(FolderOf(nullptr) + "\\ZQAPI.dll", g_asked[1]);
#ifdef LIBRARY_BESIDE_PROGRAM
  ASSERT_NE(nullptr, module);
  EXPECT_EQ(FolderOf(nullptr), FolderOf(module));
#else
  EXPECT_EQ(nullptr, module) << "loaded from " << FolderOf(module);
#endif
}

}  // namespace
