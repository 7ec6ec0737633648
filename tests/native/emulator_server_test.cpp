// The emulator over loopback TCP, natively: the link protocol, reply timing order, and the program's life.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "emulator/Server.h"

namespace {

using namespace std::string_literals;

// Runs the emulator over real connections in two ways: as a Server on a thread inside the test
// process, and as the separate program started with fork and execv. In both, Client plays the
// library's part: it opens a channel first, then sends data, and gets an acceptance for each send
// and the reply later. The Server tests look at answers, order, timing and processor use; the
// program tests look at exit statuses, error output and the files written. This printer file, with
// two channels and one preset, serves both.
const char kPrinterFile[] =
    "printer \"Printer-A\"\n"
    "channel 0x10010003 1\nchannel 1 1\n"
    "preset 3 name=\"Three\" path=2\n"
    "current 3\n";

// A Server on a free port, served by a thread of its own for one test.
class RunningServer {
 public:
  // The order matters: the faults go into the configuration before the Printer is built from it,
  // and Listen succeeds before the thread starts, so Port() is known and a client can connect as
  // soon as the constructor returns. Port 0 asks the system for a free port.
  explicit RunningServer(const std::vector<std::string>& faults = {}) : log_("") {
    PrinterConfig config;
    std::string error;
    EXPECT_TRUE(PrinterConfig::Parse(kPrinterFile, "test", config, error)) << error;
    for (const auto& f : faults) EXPECT_TRUE(config.faults.Set(f, error)) << error;
    std::vector<std::unique_ptr<Printer>> printers;
    printers.push_back(std::make_unique<Printer>(config, ""));
    server_ = std::make_unique<Server>(std::move(printers), log_);
    EXPECT_TRUE(server_->Listen(0, error)) << error;
    thread_ = std::thread([this] { server_->Run(stop_); });
  }
  // The thread uses server_ and stop_, so it must have ended before the members go; destroying a
  // std::thread that was not joined would also end the whole test process.
  ~RunningServer() {
    stop_ = true;
    thread_.join();
  }
  int Port() const { return server_->Port(); }

 private:
  ByteLog log_;
  std::unique_ptr<Server> server_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The library's side of a connection, frame by frame.
class Client {
 public:
  explicit Client(int port) : socket_(Socket::Connect(port, 2000)) {}
  bool Send(char kind, const std::string& payload) { return socket_.SendAll(WireFrame{kind, payload}.Encode(), 2000); }
  // The next frame, or a frame of kind 0 when the connection closed or nothing came in time.
  WireFrame Next(int timeoutMs = 5000) {
    WireFrame frame;
    char chunk[512];
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The reader is asked before the socket, because one receive may bring several frames and the
    // rest wait in reader_ for the next call. The deadline covers all receives together, so a
    // frame that trickles in does not extend it.
    while (reader_.Next(frame) != WireFrameReader::Status::Frame) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      int n = socket_.Receive(chunk, sizeof chunk, static_cast<int>(std::max<long long>(left.count(), 0)));
      if (n <= 0) return WireFrame{0, ""};
      reader_.Append(chunk, static_cast<std::size_t>(n));
    }
    return frame;
  }

 private:
  Socket socket_;
  WireFrameReader reader_;
};

std::string OpenPayload(std::uint32_t type, const std::string& name) { return WireFrame::Uint32(type) + name; }
// The s suffix keeps the 00 inside the text; as a plain literal the request would end after its
// third byte.
const std::string kRequest3 = "CM\x02\x00\x01\x03"s;

// Covers the reasons for each answer: the printer's name is matched without regard to case,
// channel 1 is listed but refused by the fault, and 0x10000003 is refused because the printer file
// does not list it. The list still holds both configured channels, 2 times 8 bytes, including the
// refused one.
TEST(EmulatorServer, ListAndOpenAnswers) {
  RunningServer server({"refuse-open=1"});
  struct Case { char kind; std::string payload; char answer; } cases[] = {
    {WireFrame::List, "Printer-A", WireFrame::List},
    {WireFrame::List, "printer-a", WireFrame::List},
    {WireFrame::List, "Printer-B", WireFrame::Refused},
    {WireFrame::Open, OpenPayload(0x10010003, "Printer-A"), WireFrame::Open},
    {WireFrame::Open, OpenPayload(1, "Printer-A"), WireFrame::Refused},
    {WireFrame::Open, OpenPayload(0x10000003, "Printer-A"), WireFrame::Refused},
  };
  for (const auto& c : cases) {
    Client client(server.Port());
    ASSERT_TRUE(client.Send(c.kind, c.payload));
    WireFrame answer = client.Next();
    EXPECT_EQ(c.answer, answer.kind) << c.payload;
    if (c.answer == WireFrame::List) EXPECT_EQ(16u, answer.payload.size()) << "two 8-byte records";
  }
}

TEST(EmulatorServer, AcceptsAtOnceAndRepliesInOrderAfterTheDelay) {
  RunningServer server({"delay-ms=30"});
  Client client(server.Port());
  ASSERT_TRUE(client.Send(WireFrame::Open, OpenPayload(0x10010003, "Printer-A")));
  ASSERT_EQ(WireFrame::Open, client.Next().kind);
  for (int i = 0; i < 3; ++i) {
    // The acceptance of each send comes before any reply: replies wait for their delay.
    ASSERT_TRUE(client.Send(WireFrame::Data, "CM\x02\x00\x01"s + static_cast<char>(i)));
    // The 30 ms must outlast these three round trips, or the first reply would arrive where an
    // acceptance is expected.
    EXPECT_EQ(WireFrame::Accepted, client.Next().kind);
  }
  for (int i = 0; i < 3; ++i) {
    WireFrame reply = client.Next();
    ASSERT_EQ(WireFrame::Reply, reply.kind);
    // A record starts with its preset number, so "CM:00", "CM:01" and "CM:02" show the order.
    // These presets are not defined in the printer file and are answered all the same.
    EXPECT_EQ(0u, reply.payload.find("OK\r\nCM:0" + std::to_string(i) + " ")) << reply.payload;
  }
}

// User and system time of all threads of the process, so the server's thread is counted together
// with the test's own work.
double CpuMsOfThisProcess() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// A printer with a queue: every send is taken at once, and the printer works through the
// requests one after another, each reply its delay after the previous one, never earlier. It
// waits for a reply's time without spinning: a spinning emulator takes the processor from the
// program it serves.
TEST(EmulatorServer, WorksThroughItsQueueOneDelayPerReplyWithoutSpinning) {
  // Short delays: the last fraction of a millisecond of each is where a rounding wait would spin.
  constexpr int kDelayMs = 2, kRequests = 100;
  RunningServer server({"delay-ms=" + std::to_string(kDelayMs)});
  Client client(server.Port());
  ASSERT_TRUE(client.Send(WireFrame::Open, OpenPayload(0x10010003, "Printer-A")));
  ASSERT_EQ(WireFrame::Open, client.Next().kind);

  double cpuBefore = CpuMsOfThisProcess();
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRequests; ++i) ASSERT_TRUE(client.Send(WireFrame::Data, "CM\x02\x00\x01"s + static_cast<char>(i % 10)));
  for (int i = 0; i < kRequests; ++i) EXPECT_EQ(WireFrame::Accepted, client.Next().kind) << "send " << i;
  for (int i = 0; i < kRequests; ++i) {
    WireFrame reply = client.Next();
    auto at = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(WireFrame::Reply, reply.kind);
    EXPECT_EQ(0u, reply.payload.find("OK\r\nCM:0" + std::to_string(i % 10) + " ")) << reply.payload;
    // Reply 0 may not come before 2 ms and reply 99 not before 200 ms. The clock starts before the
    // first send, so the printer cannot have begun earlier than this bound assumes.
    EXPECT_GE(at, (i + 1) * kDelayMs) << "reply " << i << " came before the printer was done with it";
  }
  double wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  // With at least 200 ms of waiting a quarter is 50 ms or more, which leaves room for the real
  // work on 100 requests, while a thread that spins would use nearly the whole time.
  EXPECT_LT(CpuMsOfThisProcess() - cpuBefore, wallMs / 4) << "the emulator used the processor while it waited";
}

TEST(EmulatorServer, DroppedAndMalformedConnectionsAreClosed) {
  RunningServer server({"drop-at=1"});
  {
    Client client(server.Port());
    ASSERT_TRUE(client.Send(WireFrame::Open, OpenPayload(0x10010003, "Printer-A")));
    ASSERT_EQ(WireFrame::Open, client.Next().kind);
    ASSERT_TRUE(client.Send(WireFrame::Data, kRequest3));
    EXPECT_EQ(0, client.Next().kind) << "closed without an answer";
  }
  {
    Client client(server.Port());
    ASSERT_TRUE(client.Send('Z', "?"));
    EXPECT_EQ(0, client.Next().kind) << "not the protocol";
  }
}

// The emulator program itself: started with pipes, as a test script would start it.
class EmulatorProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/emulator-run-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    folder_ = pattern;
  }
  // pid_ is above 0 only while the emulator was not yet seen to end. It is killed and waited for
  // before its folder is deleted, so it cannot write there any more.
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    std::system(("rm -rf '" + folder_ + "'").c_str());
  }

  std::string Write(const std::string& name, const std::string& text) {
    std::string path = folder_ + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::string Read(const std::string& name) {
    std::ifstream file(folder_ + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }

  // Starts the emulator with its standard input a pipe we hold and its error output in a file.
  void Start(std::vector<std::string> args) {
    int input[2];
    ASSERT_EQ(0, pipe(input));
    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      dup2(input[0], 0);
      // O_TRUNC gives each start an empty file, so a test that starts the emulator twice reads
      // only the second run's messages.
      int err = open((folder_ + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(err, 2);
      dup2(err, 1);
      // If the child kept its own copy of the writing end, its standard input would never reach
      // end of file when the test closes stdin_.
      close(input[1]);
      std::vector<char*> argv{const_cast<char*>(TRELLUM_EMULATOR_EXE)};
      for (auto& a : args) argv.push_back(&a[0]);
      argv.push_back(nullptr);
      execv(TRELLUM_EMULATOR_EXE, argv.data());
      // Reached only if execv failed. _exit ends the child without running the exit handlers and
      // stream flushes it inherited from the test process.
      _exit(127);
    }
    close(input[0]);
    stdin_ = input[1];
  }

  // The exit status once the emulator ended, waiting at most timeoutMs; -1 if it still runs.
  int WaitForExit(int timeoutMs) {
    for (auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
         std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(std::chrono::milliseconds(5))) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        // The process is gone and its number may be given to another, so TearDown must not signal
        // it.
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
      }
    }
    return -1;
  }

  bool WaitForFile(const std::string& name, int timeoutMs) {
    for (auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
         std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(std::chrono::milliseconds(5))) {
      // Read gives empty text for a missing file too, so a file counts only once something is in
      // it.
      if (!Read(name).empty()) return true;
    }
    return false;
  }

  std::string folder_;
  pid_t pid_ = 0;
  int stdin_ = -1;
};

TEST_F(EmulatorProgram, BadConfigurationNamesFileAndLine) {
  std::string file = Write("bad.txt", "printer \"P\"\npreset 300\n");
  Start({file});
  EXPECT_EQ(2, WaitForExit(10000));
  EXPECT_EQ("emulator: " + file + ":2: preset number '300' is not a number from 0 to 255\n", Read("stderr"));

  Start({folder_ + "/missing.txt"});
  EXPECT_EQ(2, WaitForExit(10000));
  EXPECT_NE(std::string::npos, Read("stderr").find("missing.txt: cannot read")) << Read("stderr");
}

TEST_F(EmulatorProgram, WritesPortAndMappingOnceListeningAndStopsWhenStdinCloses) {
  std::string file = Write("p.txt", kPrinterFile);
  Start({"--watch-stdin", "--port-file", folder_ + "/port", "--ini", folder_ + "/ZQAPI.ini", "--log-dir", folder_,
         file});
  ASSERT_TRUE(WaitForFile("port", 10000)) << Read("stderr");
  int port = std::stoi(Read("port"));
  // Read without waiting, so the mapping must already be complete when the port file appears.
  EXPECT_EQ("; Written by the printer emulator: which port on 127.0.0.1 serves which printer.\n[Printers]\n"
            "Printer-A=" + std::to_string(port) + "\n",
            Read("ZQAPI.ini"));

  Client client(port);
  ASSERT_TRUE(client.Send(WireFrame::Open, OpenPayload(0x10010003, "Printer-A")));
  ASSERT_EQ(WireFrame::Open, client.Next().kind);
  ASSERT_TRUE(client.Send(WireFrame::Data, kRequest3));
  ASSERT_EQ(WireFrame::Accepted, client.Next().kind);
  // Named by the printer's index and the channel type in hex. It is read right after the
  // acceptance, so the bytes must be in the file before the send is accepted.
  EXPECT_EQ(kRequest3, Read("printer0-10010003.bin"));

  // This is the last writing end of the pipe, so the emulator now reads end of file.
  close(stdin_);
  EXPECT_EQ(0, WaitForExit(10000));
}

TEST_F(EmulatorProgram, StopsOnSigtermAndAfterItsLifetime) {
  std::string file = Write("p.txt", kPrinterFile);
  Start({"--port-file", folder_ + "/port", file});
  ASSERT_TRUE(WaitForFile("port", 10000)) << Read("stderr");
  // Sent only after the port file shows that the program is up: a SIGTERM before it handles the
  // signal would kill it, and WaitForExit would give 128, not 0.
  kill(pid_, SIGTERM);
  EXPECT_EQ(0, WaitForExit(10000));

  Start({"--lifetime", "1", file});
  EXPECT_EQ(0, WaitForExit(10000));
}

}  // namespace
