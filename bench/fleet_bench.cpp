// Fleet benchmark: TrellumCmd list for 32 printers at /PARALLEL 8 against the single runs it is
// made of, measured side by side in each run; prints figures, asserts nothing.
//
// usage: trellum_fleet_bench RUNS TRELLUMCMD-EXE [CHILD-CPU-MS CPUS]
// ZQAPI_INI must lead our ZQAPI.dll to an emulator that serves the printers "Fleet0" to
// "Fleet31" with 64 presets each, answering each request 10 ms after it starts on it. A fleet
// of N printers at PARALLEL at once cannot end before ceil(N / PARALLEL) rounds of single runs,
// nor before the CPUs have done the children's work: N x one child's CPU (CHILD-CPU-MS, measured
// by scripts/bench.sh with Wine's server's share) / CPUS.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "SettingsFixtures.h"
#include "WholeFile.h"

namespace {

constexpr int kPrinters = 32;
constexpr int kParallel = 8;
constexpr int kSingleRuns = 5;
constexpr DWORD kRunBoundMs = 300000;

double NowMs() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    ::QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER now;
  ::QueryPerformanceCounter(&now);
  return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

struct Spread {
  double median = 0, low = 0, high = 0;
};

Spread SpreadOf(std::vector<double> values) {
  Spread s;
  if (values.empty()) return s;
  std::sort(values.begin(), values.end());
  s.median = values[values.size() / 2];
  s.low = values.front();
  s.high = values.back();
  return s;
}

std::string Figure(const Spread& s, const char* format) {
  char text[160];
  const std::string f = std::string(format) + "  [" + format + " .. " + format + "]";
  std::snprintf(text, sizeof text, f.c_str(), s.median, s.low, s.high);
  return text;
}

// Runs a command line to its end with its output thrown away; the wall time in ms, or -1 when it
// failed or did not end within the bound.
double RunMs(const std::string& commandLine) {
  std::vector<char> line(commandLine.begin(), commandLine.end());
  line.push_back('\0');
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE nul = ::CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = startup.hStdOutput = startup.hStdError = nul;
  PROCESS_INFORMATION info = {};
  const double start = NowMs();
  if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info)) {
    ::CloseHandle(nul);
    return -1;
  }
  ::CloseHandle(nul);
  double elapsed = -1;
  DWORD code = 1;
  if (::WaitForSingleObject(info.hProcess, kRunBoundMs) == WAIT_OBJECT_0 &&
      ::GetExitCodeProcess(info.hProcess, &code) && code == 0) {
    elapsed = NowMs() - start;
  }
  ::TerminateProcess(info.hProcess, 1);
  ::WaitForSingleObject(info.hProcess, 5000);
  ::CloseHandle(info.hThread);
  ::CloseHandle(info.hProcess);
  return elapsed;
}

// A number that follows a text in the trace, or -1.
double TraceNumber(const std::string& trace, const std::string& before) {
  const size_t at = trace.rfind(before);
  return at == std::string::npos ? -1 : std::atof(trace.c_str() + at + before.size());
}

struct Run {
  double singleMs = 0;  // median of the single runs
  double fleetMs = 0;
  double firstRowMs = 0;
  double peakKb = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: trellum_fleet_bench RUNS TRELLUMCMD-EXE [CHILD-CPU-MS CPUS]\n");
    return 2;
  }
  const int runs = std::max(1, std::atoi(argv[1]));
  const std::string cmd = std::string("\"") + argv[2] + "\"";
  const double childCpuMs = argc > 4 ? std::atof(argv[3]) : 0;
  const int cpus = argc > 4 ? std::max(1, std::atoi(argv[4])) : 1;
  ProfileFixture model("[{model}]\r\nSlipMax=64\r\n");
  TempFolder folder;
  std::string inventory = "printer,port,model\r\n";
  for (int i = 0; i < kPrinters; ++i) inventory += "Fleet" + std::to_string(i) + ",LPT1:," + model.model() + "\r\n";
  const std::string inventoryFile = folder.Write("fleet.csv", inventory);
  const std::string trace = folder.PathOf("fleet.log");

  std::vector<Run> results;
  for (int r = 0; r < runs; ++r) {
    Run run;
    std::vector<double> singles;
    for (int i = 0; i < kSingleRuns; ++i) {
      singles.push_back(
          RunMs(cmd + " list /FORMAT json /P Fleet" + std::to_string(i * 7 % kPrinters) + " /M " + model.model()));
    }
    ::DeleteFileA(trace.c_str());
    run.fleetMs = RunMs(cmd + " list /FORMAT json /PARALLEL " + std::to_string(kParallel) + " /INVENTORY \"" +
                        inventoryFile + "\" /TRACE \"" + trace + "\"");
    const std::string text = ReadWholeFile(trace);
    run.firstRowMs = TraceNumber(text, "fleet: first row after ");
    run.peakKb = TraceNumber(text, "; peak working set ");
    run.singleMs = Median(singles);
    if (run.fleetMs < 0 || std::find(singles.begin(), singles.end(), -1.0) != singles.end()) {
      std::printf("run %d: a TrellumCmd run failed (fleet %.1f ms)\n", r + 1, run.fleetMs);
      return 1;
    }
    results.push_back(run);
    std::fprintf(stderr, "fleet run %d of %d done\n", r + 1, runs);
  }
  auto across = [&](auto figure) {
    std::vector<double> values;
    for (const Run& run : results) values.push_back(figure(run));
    return SpreadOf(values);
  };
  const int rounds = (kPrinters + kParallel - 1) / kParallel;
  std::printf("\nFleet: TrellumCmd list, %d printers of 64 presets at 10 ms per reply, /PARALLEL %d; %d runs.\n",
              kPrinters, kParallel, runs);
  std::printf("6. fleet wall time / (ceil(%d / %d) x median single run)          goal <= 1.2\n", kPrinters, kParallel);
  std::printf("     ratio       %s\n",
              Figure(across([&](const Run& run) { return run.fleetMs / (rounds * run.singleMs); }), "%.3f").c_str());
  if (childCpuMs > 0) {
    const double cpuBound = kPrinters * childCpuMs / cpus;
    std::printf("8. fleet wall time / its true limit on this machine                 goal <= 1.2\n");
    std::printf("   the larger of %d rounds of single runs and %d children x %.0f ms CPU / %d CPUs = %.0f ms\n", rounds,
                kPrinters, childCpuMs, cpus, cpuBound);
    std::printf(
        "     ratio       %s\n",
        Figure(across([&](const Run& run) { return run.fleetMs / std::max(rounds * run.singleMs, cpuBound); }), "%.3f")
            .c_str());
  }
  std::printf("     fleet       %s ms\n", Figure(across([](const Run& run) { return run.fleetMs; }), "%.0f").c_str());
  std::printf("     single run  %s ms\n", Figure(across([](const Run& run) { return run.singleMs; }), "%.0f").c_str());
  std::printf("     first row   %s ms after the fleet's start\n",
              Figure(across([](const Run& run) { return run.firstRowMs; }), "%.0f").c_str());
  std::printf("     parent's peak working set  %s KB\n",
              Figure(across([](const Run& run) { return run.peakKb; }), "%.0f").c_str());
  return 0;
}
