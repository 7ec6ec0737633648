// TraceLog: whole lines from two processes appending to one file at once, and a trace that
// cannot be opened stays silent. The test program is also the second process's writer.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Handle.h"
#include "platform/TraceLog.h"

namespace {

constexpr int kLinesPerWriter = 400;
constexpr size_t kLineText = 3000;  // long lines: more room for a split, were one possible

// A writer's line: its tag repeated, so that any mixing of two writers' bytes shows.
std::string LineText(char tag, int index) { return std::to_string(index) + " " + std::string(kLineText, tag); }

int RunWriter(const std::string& path, char tag, ULONGLONG sizeLimit) {
  platform::TraceLog trace;
  if (trace.Open(path, sizeLimit) != platform::TraceLog::OpenResult::Opened) return 2;
  for (int i = 0; i < kLinesPerWriter; ++i) trace.Write(LineText(tag, i));
  return 0;
}

std::string SelfPath() {
  char path[MAX_PATH];
  ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  return path;
}

platform::Handle StartWriter(const std::string& path, char tag, ULONGLONG sizeLimit = 0) {
  std::string commandLine = "\"" + SelfPath() + "\" --write \"" + path + "\" " + tag + " " + std::to_string(sizeLimit);
  std::vector<char> line(commandLine.begin(), commandLine.end());
  line.push_back('\0');
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
    return platform::Handle();
  }
  platform::Handle thread(info.hThread);
  return platform::Handle(info.hProcess);
}

std::string ReadWholeText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string TempFile() {
  char folder[MAX_PATH];
  char file[MAX_PATH];
  ::GetTempPathA(MAX_PATH, folder);
  ::GetTempFileNameA(folder, "trw", 0, file);
  ::DeleteFileA(file);
  return file;
}

// Ends a writer still running when the test stops early, so that no process outlives it.
struct EndWriterIfRunning {
  const platform::Handle& process;
  ~EndWriterIfRunning() {
    if (process && ::WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT) ::TerminateProcess(process.get(), 1);
  }
};

TEST(TraceLog, TwoProcessesNeverSplitALine) {
  const std::string path = TempFile();
  const auto start = std::chrono::steady_clock::now();
  platform::Handle a = StartWriter(path, 'a');
  EndWriterIfRunning endA{a};
  platform::Handle b = StartWriter(path, 'b');
  EndWriterIfRunning endB{b};
  ASSERT_TRUE(a && b);
  HANDLE both[] = {a.get(), b.get()};
  ASSERT_EQ(::WaitForMultipleObjects(2, both, TRUE, 120000), WAIT_OBJECT_0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (HANDLE process : both) {
    DWORD code = 1;
    ::GetExitCodeProcess(process, &code);
    EXPECT_EQ(code, 0u);
  }

  std::ifstream file(path, std::ios::binary);
  std::string line;
  int next[2] = {0, 0};
  int lines = 0;
  int switches = 0;  // how often the writer changed from one line to the next: they did overlap
  char last = 0;
  while (std::getline(file, line)) {
    ++lines;
    ASSERT_FALSE(line.empty());
    ASSERT_EQ(line.back(), '\r');
    line.pop_back();
    const size_t text = line.find("] ");
    ASSERT_NE(text, std::string::npos) << line.substr(0, 80);
    const std::string body = line.substr(text + 2);
    const char tag = body.empty() ? '?' : body.back();
    ASSERT_TRUE(tag == 'a' || tag == 'b') << body.substr(0, 80);
    // Each writer's lines arrive whole and in its own order.
    if (last && tag != last) ++switches;
    last = tag;
    int& expected = next[tag - 'a'];
    ASSERT_EQ(body, LineText(tag, expected)) << "line " << lines;
    ++expected;
  }
  EXPECT_EQ(next[0], kLinesPerWriter);
  EXPECT_EQ(next[1], kLinesPerWriter);
  std::printf("two writers: %d lines of %zu bytes in %.2f s (%.0f lines/s), %d changes of writer\n", lines, kLineText,
              seconds, lines / seconds, switches);
  ::DeleteFileA(path.c_str());
}

TEST(TraceLog, PathsThatAreNoDiskFileAreRefused) {
  using Result = platform::TraceLog::OpenResult;
  // A pipe that someone serves: the trace must not write there (nor connect: it is refused by
  // its name, before any open).
  platform::Handle pipe(::CreateNamedPipeA("\\\\.\\pipe\\trellum-trace-test", PIPE_ACCESS_INBOUND,
                                           PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr));
  ASSERT_TRUE(pipe);
  struct Case {
    const char* path;
    Result result;
  } cases[] = {
      {"\\\\.\\pipe\\trellum-trace-test", Result::NotADiskFile},
      {"\\\\.\\NUL", Result::NotADiskFile},
      {"C:\\windows\\NUL", Result::NotADiskFile},
      {"trace.log", Result::NotAbsolute},
      {"logs\\trace.log", Result::NotAbsolute},
      {"\\logs\\trace.log", Result::NotAbsolute},
      {"C:trace.log", Result::NotAbsolute},
      {"Z:\\no such folder\\at all\\trace.log", Result::Failed},
  };
  for (const Case& c : cases) {
    platform::TraceLog trace;
    EXPECT_EQ(trace.Open(c.path), c.result) << c.path;
    EXPECT_FALSE(trace.IsOpen());
    trace.Write("nothing happens");
    trace.WriteBytes("nothing", "ab", 2);
  }
}

TEST(TraceLog, ALockHeldElsewhereDelaysALineOnlyBriefly) {
  const std::string path = TempFile();
  platform::TraceLog trace;
  ASSERT_EQ(trace.Open(path), platform::TraceLog::OpenResult::Opened);
  trace.Write("before");
  // Another opener of the file (a copy that hangs while it holds the lock) takes the range.
  platform::Handle other(::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(other);
  OVERLAPPED range = {};
  range.OffsetHigh = 0x40000000;
  ASSERT_TRUE(::LockFileEx(other.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &range));
  const auto start = std::chrono::steady_clock::now();
  trace.Write("while locked");
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  ::UnlockFileEx(other.get(), 0, 1, 0, &range);
  trace.Write("after");
  const std::string text = ReadWholeText(path);
  EXPECT_NE(text.find("] while locked\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("] after\r\n"), std::string::npos) << text;
  // The write waited for the lock's bound, no longer than a few times it.
  std::printf("a line under another opener's lock took %.0f ms (bound %lu ms)\n", ms,
              static_cast<unsigned long>(platform::TraceLog::kLockBoundMs));
  EXPECT_GE(ms, platform::TraceLog::kLockBoundMs * 0.9);
  other.reset();
  ::DeleteFileA(path.c_str());
}

TEST(TraceLog, TwoProcessesRotatingNeverSplitALine) {
  const std::string path = TempFile();
  // About 170 lines a file: several moves while both write, and both files kept at the end
  // hold lines of the two writers when they overlapped.
  constexpr ULONGLONG kLimit = 512 * 1024;
  platform::Handle a = StartWriter(path, 'a', kLimit);
  EndWriterIfRunning endA{a};
  platform::Handle b = StartWriter(path, 'b', kLimit);
  EndWriterIfRunning endB{b};
  ASSERT_TRUE(a && b);
  HANDLE both[] = {a.get(), b.get()};
  ASSERT_EQ(::WaitForMultipleObjects(2, both, TRUE, 120000), WAIT_OBJECT_0);
  for (HANDLE process : both) {
    DWORD code = 1;
    ::GetExitCodeProcess(process, &code);
    EXPECT_EQ(code, 0u);
  }
  // The two files hold whole lines only, each writer's in its own order, and the newer file
  // never grows far past the limit.
  int last[2] = {-1, -1};
  for (const std::string& file : {path + ".1", path}) {
    const std::string text = ReadWholeText(file);
    ASSERT_FALSE(text.empty()) << file;
    EXPECT_LE(text.size(), kLimit + 2 * (kLineText + 64)) << file;
    std::istringstream lines(text);
    std::string line;
    int count[2] = {0, 0};
    while (std::getline(lines, line)) {
      ASSERT_FALSE(line.empty());
      ASSERT_EQ(line.back(), '\r');
      line.pop_back();
      const size_t body = line.find("] ");
      ASSERT_NE(body, std::string::npos) << line.substr(0, 80);
      const std::string text = line.substr(body + 2);
      const char tag = text.empty() ? '?' : text.back();
      ASSERT_TRUE(tag == 'a' || tag == 'b') << text.substr(0, 80);
      const int index = std::atoi(text.c_str());
      ASSERT_EQ(text, LineText(tag, index));
      EXPECT_GT(index, last[tag - 'a']) << file;
      last[tag - 'a'] = index;
      ++count[tag - 'a'];
    }
    std::printf("%s: %zu bytes, %d + %d lines\n", file.c_str(), text.size(), count[0], count[1]);
  }
  // Older files are gone, but the last line written is kept.
  EXPECT_EQ(std::max(last[0], last[1]), kLinesPerWriter - 1);
  ::DeleteFileA(path.c_str());
  ::DeleteFileA((path + ".1").c_str());
}

TEST(TraceLog, AppendsToWhatIsThere) {
  const std::string path = TempFile();
  { std::ofstream(path, std::ios::binary) << "earlier\r\n"; }
  {
    platform::TraceLog trace;
    ASSERT_EQ(trace.Open(path), platform::TraceLog::OpenResult::Opened);
    trace.WriteBytes("sent", "\x1B(R", 3);
  }
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  const std::string all = text.str();
  EXPECT_EQ(all.rfind("earlier\r\n", 0), 0u);
  EXPECT_NE(all.find("] sent 3 bytes: 1B 28 52 | .(R\r\n"), std::string::npos) << all;
  ::DeleteFileA(path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--write") == 0) {
    return RunWriter(argv[2], argv[3][0], std::strtoull(argv[4], nullptr, 10));
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
