// SelectApp's start-up checks: the model's profile, and response files on disk.
#include <windows.h>
#include <gtest/gtest.h>

#include <thread>

#include "SettingsFixtures.h"
#include "app/CommandLine.h"
#include "app/DiskResponseFile.h"
#include "app/SelectApp.h"
#include "platform/Handle.h"

namespace {

// Drives SelectApp through its start-up checks and reads the outcome from the returned flag, its
// m_str members and the disk. CheckProfile goes by the model in m_strModel, so the name has to be
// set before the call. Response files are written into a temporary folder and their paths passed
// after /F; the tests then check both what was parsed and whether the file is still there. The
// last test leaves SelectApp out and steps through DiskResponseFile itself.
TEST(CheckProfile, AllowsOnlyModelsWithPresetsAndPaperSelection) {
  // SlipMax has to be present and not zero, so -1 passes while abc counts as 0. NoTrellumect has
  // to be zero or absent, so -1 refuses while yes counts as 0. Only the model's own section
  // counts: in the last case it is empty, and SlipMax belongs to [Next].
  struct Case {
    const char* profile;
    bool allowed;
  } cases[] = {
      {"[{model}]\r\nSlipMax=4\r\nNoTrellumect=0\r\n", true},
      {"[{model}]\r\nSlipMax=4\r\n", true},
      {"[{model}]\r\nSlipMax=-1\r\n", true},
      {"[{model}]\r\nSlipMax=0\r\n", false},
      {"[{model}]\r\nNoTrellumect=0\r\n", false},
      {"[{model}]\r\nSlipMax=abc\r\n", false},
      {"[{model}]\r\nSlipMax=4\r\nNoTrellumect=1\r\n", false},
      {"[{model}]\r\nSlipMax=4\r\nNoTrellumect=-1\r\n", false},
      {"[{model}]\r\nSlipMax=4\r\nNoTrellumect=yes\r\n", true},
      {"[Other]\r\nSlipMax=4\r\n", false},
      {"[Other]\r\n[{model}]\r\n[Next]\r\nSlipMax=4\r\n", false},
  };
  for (const auto& c : cases) {
    ProfileFixture fixture(c.profile);
    SelectApp app;
    app.m_strModel = fixture.model();
    EXPECT_EQ(c.allowed, app.CheckProfile()) << c.profile;
  }
  SelectApp unknown;
  unknown.m_strModel = UniqueName("SettingsModel");
  EXPECT_FALSE(unknown.CheckProfile());
}

// Every test starts with its own folder and a new app, so an empty m_strPrinter afterwards means
// that no printer was taken over.
class ResponseFileTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) { return folder.Write(name, bytes); }
  bool Parse(const std::string& text) { return app.ParseArguments(text); }

  TempFolder folder;
  SelectApp app;
};

TEST_F(ResponseFileTest, FirstLineIsReadAndTheFileDeleted) {
  // A first line longer than any read buffer, Shift-JIS values, CR LF line end.
  std::string port(6000, 'o');
  // The second line names another printer, so reading past the first would show in m_strPrinter.
  std::string file = Write(
      "response.txt", "/P \"\x95\x5C\x8E\xA6 Printer\" /O " + port + " /M ZQ-100\r\n/P second-line /X ignored\r\n");
  EXPECT_TRUE(Parse("/F \"" + file + "\""));
  // Read in the system code page (932 here), as the status tool writes it; held in UTF-8.
  EXPECT_EQ(u8"表示 Printer", app.m_strPrinter);
  EXPECT_EQ(port, app.m_strPort);
  EXPECT_EQ("ZQ-100", app.m_strModel);
  EXPECT_FALSE(FileExists(file));
}

TEST_F(ResponseFileTest, OptionsAroundTheFileOverrideInOrder) {
  std::string file = Write("r.txt", "/P FromFile /O FilePort");
  // The file's options take effect at the place of /F: the printer goes from Before to FromFile,
  // and the port from FilePort to After. The file has no line end, which is accepted.
  EXPECT_TRUE(Parse("/P Before /F " + file + " /O After /M m"));
  EXPECT_EQ("FromFile", app.m_strPrinter);
  EXPECT_EQ("After", app.m_strPort);
}

TEST_F(ResponseFileTest, MissingFileFails) {
  EXPECT_FALSE(Parse("/F " + folder.PathOf("missing.txt") + " /P x"));
  EXPECT_EQ("", app.m_strPrinter);
}

TEST_F(ResponseFileTest, RefusedFilesAreStillDeleted) {
  struct Case {
    const char* name;
    const char* bytes;
  } cases[] = {
      {"empty", ""},
      {"bad option", "/P x /Z y\r\n"},
      {"option glued to its value", "/Px\r\n"},
  };
  for (const auto& c : cases) {
    std::string file = Write("r.txt", c.bytes);
    EXPECT_FALSE(Parse("/F " + file)) << c.name;
    EXPECT_FALSE(FileExists(file)) << c.name;
  }
}

TEST_F(ResponseFileTest, FileOpenForWritingElsewhereIsLeftAlone) {
  std::string file = Write("r.txt", "/P x /O y /M z");
  // The writer shares everything, so the refusal comes from the way the parse opens the file, not
  // from this handle's own limits.
  platform::Handle writer(::CreateFileA(file.c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        0, nullptr));
  ASSERT_TRUE(writer);
  EXPECT_FALSE(Parse("/F " + file));
  EXPECT_EQ("", app.m_strPrinter);
  // Closed before the check, since a deletion that was only pending would take effect with the
  // last handle.
  writer.reset();
  EXPECT_TRUE(FileExists(file));
}

TEST_F(ResponseFileTest, FileThatCannotBeDeletedFails) {
  std::string file = Write("r.txt", "/P x /O y /M z");
  // Windows refuses to delete a read-only file. The line in it is well formed, so the failure is
  // down to the file alone.
  ASSERT_TRUE(::SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(Parse("/F " + file));
  EXPECT_TRUE(FileExists(file));
}

TEST_F(ResponseFileTest, NestingUpToTheBound) {
  const int n = CommandLine::kMaxResponseNesting;
  std::vector<std::string> files;
  for (int i = 1; i <= n; ++i) files.push_back(folder.PathOf("f" + std::to_string(i)));
  // files[i] is the path of f(i+1), so with n = 3, f1 names f2, f2 names f3, and f3 alone holds an
  // option.
  for (int i = 0; i < n - 1; ++i) Write("f" + std::to_string(i + 1), "/F " + files[i + 1] + "\r\n");
  Write("f" + std::to_string(n), "/P deep\r\n");
  EXPECT_TRUE(Parse("/F " + files[0]));
  EXPECT_EQ("deep", app.m_strPrinter);
  for (const auto& f : files) EXPECT_FALSE(FileExists(f)) << f;
}

TEST_F(ResponseFileTest, NestingBeyondTheBoundFailsAndDeletesEveryOpenedFile) {
  const int n = CommandLine::kMaxResponseNesting + 1;
  std::vector<std::string> files;
  for (int i = 1; i <= n; ++i) files.push_back(folder.PathOf("f" + std::to_string(i)));
  for (int i = 0; i < n - 1; ++i) Write("f" + std::to_string(i + 1), "/F " + files[i + 1] + "\r\n");
  Write("f" + std::to_string(n), "/P deep\r\n");
  EXPECT_FALSE(Parse("/F " + files[0]));
  EXPECT_EQ("", app.m_strPrinter);
  for (int i = 0; i < n - 1; ++i) EXPECT_FALSE(FileExists(files[i])) << files[i];
  EXPECT_TRUE(FileExists(files[n - 1])) << "the file beyond the bound is never opened";
}

TEST_F(ResponseFileTest, FileNamingItselfFailsAndIsDeleted) {
  std::string file = folder.PathOf("self.txt");
  Write("self.txt", "/F " + file + "\r\n");
  EXPECT_FALSE(Parse("/F " + file));
  EXPECT_FALSE(FileExists(file));
}

// A pipe whose server never writes, or a device, is no response file: the parse fails at once,
// without reading, instead of waiting for a line that never comes.
TEST_F(ResponseFileTest, PipesAndDevicesAreRefusedWithoutWaiting) {
  const std::string pipeName = "\\\\.\\pipe\\" + UniqueName("TrellumResponse");
  platform::Handle server(::CreateNamedPipeA(pipeName.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT,
                                             PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr));
  ASSERT_TRUE(server);
  for (const std::string& name : {pipeName, std::string("NUL"), std::string("CONIN$")}) {
    SCOPED_TRACE(name);
    platform::Handle done(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
    bool parsed = true;
    // Runs on its own thread so that a parse which hangs on the pipe fails the test after 10
    // seconds instead of stopping the whole run.
    std::thread parse([&] {
      SelectApp own;
      parsed = own.ParseArguments("/F \"" + name + "\"");
      ::SetEvent(done.get());
    });
    const bool ended = ::WaitForSingleObject(done.get(), 10000) == WAIT_OBJECT_0;
    // A reader stuck on the pipe gets an error once the server's end is gone.
    if (!ended) server.reset();
    // Joined whether or not the wait ran out: the thread writes to locals of this round, and
    // destroying a std::thread that is still joinable ends the program.
    parse.join();
    EXPECT_TRUE(ended) << "the parse waited for the response file";
    EXPECT_FALSE(parsed);
  }
}

// The file read is the file deleted: while it is open, no other file can take its name, and
// its deletion goes through the handle it was read with.
TEST_F(ResponseFileTest, TheFileReadIsTheFileDeleted) {
  std::string file = Write("r.txt", "/P x\r\n");
  std::string other = Write("other.txt", "/P other\r\n");
  // Opened directly, because SelectApp has already deleted the file by the time its parse returns.
  std::unique_ptr<ResponseFile> opened = DiskResponseFile::Open(file);
  ASSERT_TRUE(opened);
  std::string line;
  ASSERT_EQ(ResponseFile::Read::Line, opened->FirstLine(line));
  EXPECT_FALSE(::MoveFileExA(other.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_FALSE(::DeleteFileA(file.c_str()));
  EXPECT_TRUE(opened->CloseAndDelete());
  EXPECT_FALSE(FileExists(file));
  EXPECT_TRUE(FileExists(other));
}

}  // namespace
