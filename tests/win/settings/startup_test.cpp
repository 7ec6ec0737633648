// The real program's start-up: refused and accepted command lines both end silently with 0.
#include <windows.h>
#include <gtest/gtest.h>

#include "SettingsFixtures.h"
#include "PrinterListener.h"
#include "WindowWatch.h"
#include "platform/Handle.h"

namespace {

constexpr DWORD kRunBoundMs = 20000;

// The build gives the program's path as this machine sees it; Wine maps the root to Z:.
std::string ProgramPath() {
  std::string path = TRELLUM_EXE;
  if (!path.empty() && path.front() == '/') {
    for (char& c : path) c = c == '/' ? '\\' : c;
    path = "Z:" + path;
  }
  return path;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// Sets an environment variable for the programs this test starts, restoring it afterwards.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
    char old[32768];
    DWORD n = ::GetEnvironmentVariableA(name, old, sizeof old);
    had_ = n > 0 && n < sizeof old;
    if (had_) old_.assign(old, n);
    ::SetEnvironmentVariableA(name, value.c_str());
  }
  ~ScopedEnvironment() { ::SetEnvironmentVariableA(name_, had_ ? old_.c_str() : nullptr); }

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

// One run of the program, with the printer named "Printer1" served by a listener that offers no
// channel: an accepted command line reaches the channel check, and ends there.
struct StartUpResult {
  WatchedRun run;
  int printerConnections = 0;
};

StartUpResult RunProgram(const std::string& arguments) {
  TempFolder folder;
  PrinterListener printer;
  EXPECT_TRUE(printer.IsListening());
  std::string map = folder.Write("ZQAPI.ini", "[Printers]\r\nPrinter1=" + std::to_string(printer.port()) + "\r\n");
  ScopedEnvironment useMap("ZQAPI_INI", map);
  StartUpResult result;
  result.run = RunWatched(Quoted(ProgramPath()) + " " + arguments, kRunBoundMs);
  result.printerConnections = printer.Connections();
  return result;
}

void ExpectSilentEnd(const WatchedRun& run, const std::string& what) {
  EXPECT_TRUE(run.started) << what;
  EXPECT_TRUE(run.ended) << what;
  EXPECT_EQ(0u, run.exitCode) << what;
  // No window at all, so none was ever shown.
  EXPECT_EQ(0, run.windowsCreated) << what;
  EXPECT_FALSE(run.sawVisibleWindow) << what;
}

TEST(StartUp, WatchSeesAWindowThatIsShown) {
  char self[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, self, MAX_PATH);
  WatchedRun run = RunWatched(Quoted(self) + " --show-window", kRunBoundMs);
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(0u, run.exitCode) << "the child's window was not closed by the watch";
  EXPECT_GE(run.windowsCreated, 1);
  EXPECT_TRUE(run.sawVisibleWindow);
}

TEST(StartUp, RefusedCommandLinesEndSilentlyWithoutAskingThePrinter) {
  TempFolder folder;
  ProfileFixture noPresets("[{model}]\r\nSlipMax=0\r\n");
  std::string refused[] = {
      "",
      "/P Printer1 /O LPT1:",
      "/PPrinter1 /O LPT1: /M ZQ-100",
      "/P Printer1 /O LPT1: /M " + UniqueName("UnknownModel"),
      "/P Printer1 /O LPT1: /M " + noPresets.model(),
      "/F " + Quoted(folder.PathOf("missing.txt")),
  };
  for (const auto& arguments : refused) {
    StartUpResult result = RunProgram(arguments);
    ExpectSilentEnd(result.run, arguments);
    EXPECT_EQ(0, result.printerConnections) << arguments;
  }
}

TEST(StartUp, AcceptedCommandLineReachesTheChannelCheckAndEndsSilently) {
  ProfileFixture allowed("[{model}]\r\nSlipMax=4\r\nNoTrellumect=0\r\n");
  std::string arguments = "/P Printer1 /O LPT1: /M " + allowed.model();
  StartUpResult direct = RunProgram(arguments);
  ExpectSilentEnd(direct.run, arguments);
  EXPECT_GE(direct.printerConnections, 1);

  TempFolder folder;
  std::string response = folder.Write("response.txt", "/p \"Printer1\" /o LPT1: /m " + allowed.model() + "\r\n");
  StartUpResult viaFile = RunProgram("/F " + Quoted(response));
  ExpectSilentEnd(viaFile.run, "response file");
  EXPECT_GE(viaFile.printerConnections, 1);
  EXPECT_FALSE(FileExists(response));
}

TEST(StartUp, AResponseFileThatIsAPipeEndsStartUpSilentlyWithinTheBound) {
  // The pipe's server never writes: reading it would wait for ever.
  const std::string pipe = "\\\\.\\pipe\\" + UniqueName("TrellumStartUp");
  platform::Handle server(::CreateNamedPipeA(pipe.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT,
                                             PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr));
  ASSERT_TRUE(server);
  StartUpResult result = RunProgram("/F " + Quoted(pipe));
  ExpectSilentEnd(result.run, "pipe");
  EXPECT_EQ(0, result.printerConnections);
}

}  // namespace
