// TraceLog: whole lines from two processes appending to one file at once, a trace that cannot
// be opened stays silent, and nothing the file meets (a lock held elsewhere, a blocked move, a
// writer that falls behind) holds up a caller or loses a line unsaid. Also the names of pipes,
// which no file a user names may be. The test program is also the second process's writer.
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

#include "ServedPipe.h"
#include "WholeFile.h"
#include "platform/FilePath.h"
#include "platform/Handle.h"
#include "platform/TextFile.h"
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
  // The tests are about whole lines, not about the bound an ending run waits for its writer,
  // which a busy machine can pass.
  return trace.Flush(60000) ? 0 : 3;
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
  // A pipe that someone serves: the trace must not write there, nor connect to it (a server
  // would learn and could act as the user): it is refused by its name, before any open.
  ServedPipe pipe("trellum-trace-test");
  ASSERT_TRUE(pipe.IsServed());
  struct Case {
    const char* path;
    Result result;
  } cases[] = {
      {"\\\\.\\pipe\\trellum-trace-test", Result::NotADiskFile},
      {"\\\\localhost\\pipe\\trellum-trace-test", Result::NotADiskFile},
      {"\\\\LOCALHOST\\PIPE\\trellum-trace-test", Result::NotADiskFile},
      {"//localhost/pipe/trellum-trace-test", Result::NotADiskFile},
      {"\\\\127.0.0.1\\pipe\\trellum-trace-test", Result::NotADiskFile},
      {"\\\\localhost\\pipe.\\trellum-trace-test", Result::NotADiskFile},
      {"\\\\?\\UNC\\localhost\\pipe\\trellum-trace-test", Result::NotADiskFile},
      {"\\\\server\\mailslot\\trellum", Result::NotADiskFile},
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
  EXPECT_FALSE(pipe.WasConnected());
}

TEST(FilePath, NamesOfPipesAndMailslotsInEverySpelling) {
  struct Case {
    const char* path;
    bool pipe;
  } cases[] = {
      {"\\\\.\\pipe\\x", true},
      {"\\\\?\\pipe\\x", true},
      {"\\??\\pipe\\x", true},
      {"\\\\server\\pipe\\x", true},
      {"\\\\server\\Pipe\\x\\y", true},
      {"\\\\server\\pipe", true},
      {"\\\\server\\pipe \\x", true},
      {"/\\server/pipe\\x", true},
      {"\\\\.\\UNC\\server\\pipe\\x", true},
      {"\\??\\UNC\\server\\pipe\\x", true},
      {"\\\\server\\MAILSLOT\\x", true},
      {"\\\\.\\mailslot\\x", true},
      {"\\\\?\\GLOBALROOT\\Device\\NamedPipe\\x", true},
      {"\\\\.\\globalroot\\Device\\Mup\\server\\pipe\\x", true},
      {"\\??\\GLOBALROOT\\GLOBAL??\\PIPE\\x", true},
      {"\\\\server\\pipes\\x", false},
      {"\\\\server\\share\\pipe\\x", false},
      {"\\\\pipe\\share\\x", false},
      {"C:\\pipe\\x", false},
      {"\\\\?\\C:\\pipe\\x", false},
      {"\\\\?\\UNC\\server\\share\\x", false},
      {"pipe\\x", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::NamesPipeOrMailslot(c.path), c.pipe) << c.path;
}

TEST(TextFile, APipesNameIsRefusedBeforeAnyOpen) {
  ServedPipe pipe("trellum-text-test");
  ASSERT_TRUE(pipe.IsServed());
  for (const char* path :
       {"\\\\.\\pipe\\trellum-text-test", "\\\\localhost\\pipe\\trellum-text-test",
        "\\\\?\\UNC\\localhost\\pipe\\trellum-text-test", "\\\\?\\GLOBALROOT\\Device\\NamedPipe\\trellum-text-test"}) {
    platform::TextFile file;
    EXPECT_EQ(file.Open(path, platform::TextFile::Access::ReadAndDelete), static_cast<DWORD>(ERROR_BAD_FILE_TYPE))
        << path;
    EXPECT_FALSE(file.IsOpen());
  }
  EXPECT_FALSE(pipe.WasConnected());
}

// Another opener of the file (a copy that hangs while it holds the lock) holds the range.
class LockHolder {
 public:
  explicit LockHolder(const std::string& path)
      : m_file(::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr)) {
    m_range.OffsetHigh = 0x40000000;
    m_bLocked =
        m_file && ::LockFileEx(m_file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &m_range);
  }
  ~LockHolder() {
    if (m_bLocked) ::UnlockFileEx(m_file.get(), 0, 1, 0, &m_range);
  }
  bool IsLocked() const { return m_bLocked; }

 private:
  platform::Handle m_file;
  OVERLAPPED m_range = {};
  bool m_bLocked = false;
};

size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

constexpr const char* kLockNotice = "] the trace's lock was not had within ";

TEST(TraceLog, ALockHeldElsewhereForTheWholeRunIsWaitedForOnce) {
  const std::string path = TempFile();
  LockHolder other(path);
  ASSERT_TRUE(other.IsLocked());
  platform::TraceLog trace;
  ASSERT_EQ(trace.Open(path), platform::TraceLog::OpenResult::Opened);
  constexpr int kLines = 50;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kLines; ++i) trace.Write("while locked " + std::to_string(i));
  const double callerMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(trace.Flush(30000));
  const double writtenMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const std::string text = ReadWholeFile(path);
  for (int i = 0; i < kLines; ++i) {
    EXPECT_NE(text.find("] while locked " + std::to_string(i) + "\r\n"), std::string::npos) << i;
  }
  // One time-out for the run, said once; every line after it is written without the lock.
  EXPECT_EQ(CountOf(text, kLockNotice), 1u) << text;
  std::printf(
      "%d lines under another opener's lock: the callers' writes took %.1f ms, all were in the file after "
      "%.0f ms (the lock's bound: %lu ms once)\n",
      kLines, callerMs, writtenMs, static_cast<unsigned long>(platform::TraceLog::kLockBoundMs));
  ::DeleteFileA(path.c_str());
}

TEST(TraceLog, AWriterThatFallsBehindDropsLinesAndSaysHowMany) {
  const std::string path = TempFile();
  // The writer waits for the lock's bound on its first line; the callers go on meanwhile.
  LockHolder other(path);
  ASSERT_TRUE(other.IsLocked());
  platform::TraceLog::Limits limits;
  limits.queueLines = 4;
  platform::TraceLog trace;
  ASSERT_EQ(trace.Open(path, limits), platform::TraceLog::OpenResult::Opened);
  constexpr int kLines = 2000;
  for (int i = 0; i < kLines; ++i) trace.Write("line " + std::to_string(i));
  ASSERT_TRUE(trace.Flush(30000));
  trace.Write("after");
  ASSERT_TRUE(trace.Flush(30000));
  const std::string text = ReadWholeFile(path);
  // How often the queue ran full depends on when the writer thread first ran (on a slow machine
  // it may take a few lines before it blocks): each count stands exactly where its lines are
  // missing, and the kept lines come whole and in order.
  const std::string notice = " lines of the trace were dropped: its writer could not keep up";
  int next = 0;  // the index the next kept line has when nothing more was dropped
  int kept = 0;
  int dropped = 0;
  int notices = 0;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (const size_t at = line.find(notice); at != std::string::npos) {
      const int count = std::atoi(line.c_str() + line.rfind("] ", at) + 2);
      EXPECT_GT(count, 0) << line;
      next += count;
      dropped += count;
      ++notices;
    } else if (const size_t at = line.find("] line "); at != std::string::npos) {
      EXPECT_EQ(std::atoi(line.c_str() + at + 7), next) << line;
      ++next;
      ++kept;
    }
  }
  EXPECT_GE(notices, 1) << text.substr(0, 2000);
  EXPECT_EQ(next, kLines) << "kept " << kept << ", dropped " << dropped;
  EXPECT_NE(text.find("] after\r\n"), std::string::npos);
  std::printf("a queue of 4 lines behind a held lock: %d of %d lines kept, %d dropped and counted in %d notice(s)\n",
              kept, kLines, dropped, notices);
  ::DeleteFileA(path.c_str());
}

// A file that another process keeps open without letting it be replaced (an editor looking at
// the older trace): the move to "<name>.1" fails while it is open.
platform::Handle HoldWithoutDelete(const std::string& path) {
  return platform::Handle(::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

TEST(TraceLog, ARotationBlockedByAnOpenOlderFileIsTriedAgainOnlyAfterAnInterval) {
  const std::string path = TempFile();
  { std::ofstream(path, std::ios::binary) << std::string(600, 'x') << "\r\n"; }
  constexpr int kLines = 40;
  {
    platform::Handle older = HoldWithoutDelete(path + ".1");
    ASSERT_TRUE(older);
    platform::TraceLog::Limits limits;
    limits.sizeLimit = 512;
    limits.rotationRetryMs = 600000;  // not again within this test
    platform::TraceLog trace;
    ASSERT_EQ(trace.Open(path, limits), platform::TraceLog::OpenResult::Opened);
    for (int i = 0; i < kLines; ++i) trace.Write("past the limit " + std::to_string(i));
    ASSERT_TRUE(trace.Flush(30000));
  }
  const std::string text = ReadWholeFile(path);
  // Every line went on into the file, and the move was tried and reported once, not per line.
  for (int i = 0; i < kLines; ++i) {
    EXPECT_NE(text.find("] past the limit " + std::to_string(i) + "\r\n"), std::string::npos) << i;
  }
  EXPECT_EQ(CountOf(text, "] the trace could not be moved to \"" + path + ".1\""), 1u) << text;

  // Once the older file is let go, a move that is due goes through.
  platform::TraceLog::Limits limits;
  limits.sizeLimit = 512;
  limits.rotationRetryMs = 0;
  {
    platform::TraceLog trace;
    ASSERT_EQ(trace.Open(path, limits), platform::TraceLog::OpenResult::Opened);
    trace.Write("in a new file");
    ASSERT_TRUE(trace.Flush(30000));
  }
  EXPECT_NE(ReadWholeFile(path + ".1").find("] past the limit " + std::to_string(kLines - 1)), std::string::npos);
  EXPECT_NE(ReadWholeFile(path).find("] in a new file\r\n"), std::string::npos);
  ::DeleteFileA(path.c_str());
  ::DeleteFileA((path + ".1").c_str());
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
  // The two files hold whole lines only, each writer's in its own order. A move is blocked
  // while the other writer still has the older file open, until its next line makes it follow
  // (it may have written its last): then the file goes on past the limit and says so in a line
  // of its own. Without that, the file never grows far past the limit.
  const std::string blockedMove = "the trace could not be moved to \"" + path + ".1\"";
  int last[2] = {-1, -1};
  for (const std::string& file : {path + ".1", path}) {
    const std::string text = ReadWholeFile(file);
    ASSERT_FALSE(text.empty()) << file;
    std::istringstream lines(text);
    std::string line;
    int count[2] = {0, 0};
    int blocked = 0;
    while (std::getline(lines, line)) {
      ASSERT_FALSE(line.empty());
      ASSERT_EQ(line.back(), '\r');
      line.pop_back();
      const size_t body = line.find("] ");
      ASSERT_NE(body, std::string::npos) << line.substr(0, 80);
      const std::string text = line.substr(body + 2);
      if (text.rfind(blockedMove, 0) == 0) {
        ++blocked;
        continue;
      }
      const char tag = text.empty() ? '?' : text.back();
      ASSERT_TRUE(tag == 'a' || tag == 'b') << text.substr(0, 80);
      const int index = std::atoi(text.c_str());
      ASSERT_EQ(text, LineText(tag, index));
      EXPECT_GT(index, last[tag - 'a']) << file;
      last[tag - 'a'] = index;
      ++count[tag - 'a'];
    }
    if (blocked == 0) {
      EXPECT_LE(text.size(), kLimit + 2 * (kLineText + 64)) << file;
    }
    std::printf("%s: %zu bytes, %d + %d lines, %d blocked move(s)\n", file.c_str(), text.size(), count[0], count[1],
                blocked);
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
