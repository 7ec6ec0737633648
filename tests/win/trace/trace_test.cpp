// TraceLog: whole lines from two processes appending to one file at once, and a trace that
// cannot be opened stays silent. The test program is also the second process's writer.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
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

int RunWriter(const std::string& path, char tag) {
  platform::TraceLog trace;
  if (!trace.Open(path)) return 2;
  for (int i = 0; i < kLinesPerWriter; ++i) trace.Write(LineText(tag, i));
  return 0;
}

std::string SelfPath() {
  char path[MAX_PATH];
  ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  return path;
}

platform::Handle StartWriter(const std::string& path, char tag) {
  std::string commandLine = "\"" + SelfPath() + "\" --write \"" + path + "\" " + tag;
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

TEST(TraceLog, AFileThatCannotBeOpenedLeavesTheTraceOff) {
  platform::TraceLog trace;
  EXPECT_FALSE(trace.Open("Z:\\no such folder\\at all\\trace.log"));
  EXPECT_FALSE(trace.IsOpen());
  trace.Write("nothing happens");
  trace.WriteBytes("nothing", "ab", 2);
}

TEST(TraceLog, AppendsToWhatIsThere) {
  const std::string path = TempFile();
  { std::ofstream(path, std::ios::binary) << "earlier\r\n"; }
  {
    platform::TraceLog trace;
    ASSERT_TRUE(trace.Open(path));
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
  if (argc == 4 && std::strcmp(argv[1], "--write") == 0) return RunWriter(argv[2], argv[3][0]);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
