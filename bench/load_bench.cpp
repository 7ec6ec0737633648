// Preset loading benchmark: LoadThread behind its progress dialog, through our ZQAPI.dll, against
// the printer emulator; prints figures as ratios measured side by side in each run, asserts
// nothing.
//
// usage: trellum_bench RUNS CHART-DATA-FILE
// ZQAPI_INI must lead our ZQAPI.dll to an emulator that serves the printers "Bench0", "Bench2"
// and "Bench10" (255 presets each, answering each request 0, 2 and 10 ms after it starts on it)
// and "BenchOne" (one preset). Each run measures every figure once, one after the other, so that
// the machine's load of the moment weighs on both sides of a ratio alike.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LoadingFixtures.h"
#include "SettingsFixtures.h"
#include "TraceSetting.h"
#include "WholeFile.h"
#include "platform/Thread.h"
#include "printer/ChannelLibrary.h"
#include "printer/ChannelLibraryScope.h"
#include "printer/ChannelTypes.h"
#include "printer/SlipMemory.h"
#include "printer/ZQPrinter.h"
#include "res/resource.h"
#include "ui/ProgressDlg.h"
#include "ui/ResourceValues.h"

namespace {

constexpr int kPresets = 255;
const int kCounts[] = {1, 16, 64, 128, 255};
const int kDelays[] = {0, 2, 10};
constexpr int kCountKinds = sizeof kCounts / sizeof kCounts[0];
constexpr int kDelayKinds = sizeof kDelays / sizeof kDelays[0];
constexpr DWORD kStartTimeoutMs = 30000;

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

// CPU time (user and kernel) the calling thread has used so far.
double ThreadCpuMs() {
  FILETIME created, exited, kernel, user;
  if (!::GetThreadTimes(::GetCurrentThread(), &created, &exited, &kernel, &user)) return 0;
  auto ms = [](const FILETIME& t) {
    return static_cast<double>((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000.0;
  };
  return ms(kernel) + ms(user);
}

// The median of a sample with its spread (smallest and largest value).
struct Spread {
  double median = 0, low = 0, high = 0;
};

Spread SpreadOf(std::vector<double> values) {
  Spread s;
  if (values.empty()) return s;
  std::sort(values.begin(), values.end());
  std::size_t n = values.size();
  s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  s.low = values.front();
  s.high = values.back();
  return s;
}

// Notes, on the UI thread, when the progress dialog takes the job's closing code and how much
// CPU time the thread has used by then.
class CloseWatch {
 public:
  CloseWatch() {
    active_ = this;
    hook_ = ::SetWindowsHookExA(WH_GETMESSAGE, &Hook, nullptr, ::GetCurrentThreadId());
  }
  ~CloseWatch() {
    ::UnhookWindowsHookEx(hook_);
    active_ = nullptr;
  }
  CloseWatch(const CloseWatch&) = delete;
  CloseWatch& operator=(const CloseWatch&) = delete;
  double closedAtMs = 0;
  double cpuAtCloseMs = 0;

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE && active_ && msg->message == WM_PROGRESS_REPORT &&
        (msg->wParam == PROGRESS_END_OK || msg->wParam == PROGRESS_END_CANCEL) &&
        ::GetDlgItem(msg->hwnd, IDC_PROGRESS)) {
      active_->closedAtMs = NowMs();
      active_->cpuAtCloseMs = ThreadCpuMs();
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static CloseWatch* active_;
  HHOOK hook_;
};
CloseWatch* CloseWatch::active_ = nullptr;

// Samples, from another thread, how long the dialog's message loop takes to answer a message
// while a load runs: the loop that also paints the dialog and takes its Cancel button.
class LoopProbe {
 public:
  explicit LoopProbe(DWORD uiThread) {
    thread_.Start([this, uiThread]() -> DWORD {
      while (!stop_) {
        HWND dialog = FindProgressDialog(uiThread);
        if (dialog) {
          double start = NowMs();
          DWORD_PTR result = 0;
          if (::SendMessageTimeoutA(dialog, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result)) {
            latencies_.push_back(NowMs() - start);
          }
        }
        ::Sleep(10);  // the sampling interval: the probes themselves cost the UI thread a little
      }
      return 0;
    });
  }
  // A run that gives up early stops the sampling too.
  ~LoopProbe() { Finish(); }
  LoopProbe(const LoopProbe&) = delete;
  LoopProbe& operator=(const LoopProbe&) = delete;

  // Stops sampling; the latencies seen.
  std::vector<double> Finish() {
    stop_ = true;
    thread_.Wait();
    return latencies_;
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<double> latencies_;
  platform::Thread thread_;
};

struct LoadFigures {
  bool ok = false;
  size_t records = 0;
  double loadMs = 0;      // RunWithProgress entered -> the dialog takes the closing code
  double returnedMs = 0;  // RunWithProgress entered -> returned (the window is gone)
  double uiCpuMs = 0;     // the UI thread's CPU time over loadMs
};

LoadFigures LoadOnce(const std::string& printer, const std::string& model) {
  LoadFigures figures;
  SlipMemoryList list;
  LoadThread job(printer, model, list, ReceiveLimitsFromResources());
  CloseWatch watch;
  double cpuStart = ThreadCpuMs();
  double start = NowMs();
  ProgressDlg progress(IDS_LOADING, nullptr);
  figures.ok = job.RunWithProgress(progress);
  figures.returnedMs = NowMs() - start;
  figures.loadMs = watch.closedAtMs - start;
  figures.uiCpuMs = watch.cpuAtCloseMs - cpuStart;
  figures.records = list.size();
  return figures;
}

// One request and its reply on the bare command channel, as the loader makes them.
double RoundTripMs(ZQPrinter& printer) {
  BinaryData request = SlipMemory(1).RequestCommand();
  BinaryData reply;
  double start = NowMs();
  if (printer.Send(request, ChannelCommandRaw) < 0) return -1;
  if (printer.Receive(reply, 5000, ChannelCommandRaw) <= 0) return -1;
  return NowMs() - start;
}

double MedianRoundTripMs(const char* printerName) {
  ZQPrinter printer(printerName, 1);
  if (!(printer.QueryChannel(ChannelCommandRaw) & 1)) return -1;
  std::vector<double> trips;
  RoundTripMs(printer);  // opens the channel
  for (int i = 0; i < 21; ++i) {
    double trip = RoundTripMs(printer);
    if (trip < 0) return -1;
    trips.push_back(trip);
  }
  return SpreadOf(trips).median;
}

// The channel library's share of one preset, bare: count sends of the request, then count
// receives of the replies, on one channel, straight through ZQAPI.dll. Per preset, or -1.
double ChannelPrimitivesMs(const char* printerName, int count) {
  ChannelLibraryScope::InitializeForThisThread();
  const ChannelLibrary& library = ChannelLibrary::Get();
  int handle = library.OpenChannel(1, printerName, ChannelCommandRaw);
  if (handle < 0) return -1;
  BinaryData request = SlipMemory(1).RequestCommand();
  char reply[1024];
  bool ok = true;
  double start = NowMs();
  for (int i = 0; i < count && ok; ++i) ok = library.Send(handle, request.GetData(), request.GetLength()) >= 0;
  for (int i = 0; i < count && ok; ++i) {
    int size = sizeof reply;
    ok = library.Receive(handle, reply, &size, 5000) > 0;
  }
  double elapsed = NowMs() - start;
  library.CloseChannel(handle);
  return ok ? elapsed / count : -1;
}

// The messages' share of one preset, bare: two messages sent from a worker thread to a dialog
// on this thread, which answers them at once. Per preset. (Not the progress dialog's template,
// so that the loop probe leaves this dialog alone.)
constexpr UINT WM_BENCH_ASK = WM_APP + 40;
constexpr UINT WM_BENCH_DONE = WM_APP + 41;

struct MessageRun {
  int count = 0;
  double elapsedMs = 0;
  std::thread worker;
};

INT_PTR CALLBACK AnsweringDialogProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* run = reinterpret_cast<MessageRun*>(lParam);
      run->worker = std::thread([dialog, run] {
        double start = NowMs();
        for (int i = 0; i < 2 * run->count; ++i) ::SendMessageA(dialog, WM_BENCH_ASK, 0, 0);
        run->elapsedMs = NowMs() - start;
        ::PostMessageA(dialog, WM_BENCH_DONE, 0, 0);
      });
      return TRUE;
    }
    case WM_BENCH_ASK:
      ::SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 1);
      return TRUE;
    case WM_BENCH_DONE:
      ::EndDialog(dialog, IDOK);
      return TRUE;
    default:
      return FALSE;
  }
}

double MessagePrimitivesMs(int count) {
  MessageRun run;
  run.count = count;
  INT_PTR result = ::DialogBoxParamA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_SELECT_DIALOG), nullptr,
                                     &AnsweringDialogProc, reinterpret_cast<LPARAM>(&run));
  if (run.worker.joinable()) run.worker.join();
  return result == IDOK ? run.elapsedMs / count : -1;
}

// From CreateProcess to the program's visible dialog whose list (control 1000) holds a row; the
// program is then ended. -1 when it did not get there.
struct WindowSearch {
  DWORD processId;
  HWND found;
};

BOOL CALLBACK TakeFilledDialog(HWND hwnd, LPARAM lParam) {
  auto* search = reinterpret_cast<WindowSearch*>(lParam);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(hwnd, &owner);
  if (owner != search->processId || !::IsWindowVisible(hwnd)) return TRUE;
  HWND list = ::GetDlgItem(hwnd, IDC_LIST_PRESETS);
  DWORD_PTR rows = 0;
  if (list && ::SendMessageTimeoutA(list, LVM_GETITEMCOUNT, 0, 0, SMTO_NORMAL, 1000, &rows) && rows > 0) {
    search->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

// The local time of day in ms, as the trace writes its lines' times.
double LocalMsOfDay() {
  SYSTEMTIME t;
  ::GetLocalTime(&t);
  return ((t.wHour * 60.0 + t.wMinute) * 60.0 + t.wSecond) * 1000.0 + t.wMilliseconds;
}

// When the start began and when the filled dialog was seen, as local times of day in ms.
struct StartTimes {
  double createdAt = 0;
  double foundAt = 0;
};

double StartToFilledDialogMs(const std::string& commandLine, StartTimes* times = nullptr) {
  std::vector<char> line(commandLine.begin(), commandLine.end());
  line.push_back('\0');
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  if (times) times->createdAt = LocalMsOfDay();
  double start = NowMs();
  if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) return -1;
  double elapsed = -1;
  while (NowMs() - start < kStartTimeoutMs) {
    WindowSearch search{info.dwProcessId, nullptr};
    ::EnumWindows(&TakeFilledDialog, reinterpret_cast<LPARAM>(&search));
    if (search.found) {
      elapsed = NowMs() - start;
      if (times) times->foundAt = LocalMsOfDay();
      break;
    }
    if (::WaitForSingleObject(info.hProcess, 1) == WAIT_OBJECT_0) break;  // ended early
  }
  ::TerminateProcess(info.hProcess, 1);
  ::WaitForSingleObject(info.hProcess, 5000);
  ::CloseHandle(info.hThread);
  ::CloseHandle(info.hProcess);
  return elapsed;
}

// The stages of a start, in ms, from a run with the trace on: each stage ends at a line of the
// trace (its time of day), the last one when the bench sees the filled dialog.
enum Stage { StageWinMain, StageProfile, StageChannel, StageTable, StageLoad, StagePaint, kStages };
const char* const kStageNames[kStages] = {
    "process start to the first trace line (DLLs, WinMain, the trace opened)",
    "the profile check",
    "the channel check (the library's first calls)",
    "the table of running copies and the dialog's creation",
    "the load (the worker's first to last call)",
    "from the load's end to the filled dialog on screen",
};

struct TraceLine {
  double at = 0;
  std::string thread;
  std::string text;
};

// "2026-12-16 19:54:12.944 [424:456] text" lines.
std::vector<TraceLine> ReadTraceLines(const std::string& path) {
  std::vector<TraceLine> lines;
  const std::string text = ReadWholeFile(path);
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    int h = 0, m = 0, sec = 0, ms = 0;
    const size_t close = line.find("] ");
    if (line.size() < 26 || close == std::string::npos ||
        std::sscanf(line.c_str() + 11, "%d:%d:%d.%d", &h, &m, &sec, &ms) != 4) {
      continue;
    }
    lines.push_back({((h * 60.0 + m) * 60.0 + sec) * 1000.0 + ms, line.substr(24, close - 24), line.substr(close + 2)});
  }
  return lines;
}

// The stages of one traced start; false when the trace does not hold them all.
bool StartStages(const std::string& commandLine, const std::string& tracePath, double (&stages)[kStages]) {
  ::DeleteFileA(tracePath.c_str());
  StartTimes times;
  {
    TraceSetting trace(tracePath);
    if (StartToFilledDialogMs(commandLine, &times) < 0) return false;
  }
  std::vector<TraceLine> lines;
  // The program was ended once its dialog was seen; its trace's writer may still be finishing.
  for (int i = 0; i < 50 && (lines = ReadTraceLines(tracePath)).size() < 2; ++i) ::Sleep(20);
  if (lines.empty()) return false;
  const std::string main = lines.front().thread;
  double winMain = lines.front().at, profile = -1, channel = -1, loadFirst = -1, loadLast = -1;
  for (const TraceLine& line : lines) {
    if (line.text == "profile found for the model") profile = line.at;
    if (line.thread == main && loadFirst < 0 && profile >= 0) channel = line.at;
    if (line.thread != main && line.text.rfind("ZQ", 0) == 0) {
      if (loadFirst < 0) loadFirst = line.at;
      loadLast = line.at;
    }
  }
  if (profile < 0 || channel < 0 || loadFirst < 0) return false;
  const double marks[kStages + 1] = {times.createdAt, winMain, profile, channel, loadFirst, loadLast, times.foundAt};
  for (int i = 0; i < kStages; ++i) stages[i] = marks[i + 1] - marks[i];
  return true;
}

// A path of the build as this process can start it (drive Z: is the host's root).
std::string WindowsPath(std::string path) {
  if (!path.empty() && path.front() == '/') {
    for (char& c : path) c = c == '/' ? '\\' : c;
    path = "Z:" + path;
  }
  return path;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string Figure(const Spread& s, const char* format) {
  char text[160];
  std::string f = std::string(format) + "  [" + format + " .. " + format + "]";
  std::snprintf(text, sizeof text, f.c_str(), s.median, s.low, s.high);
  return text;
}

// Every measurement of one run.
struct Run {
  double roundTripMs = 0;
  double channelMs = 0;  // per preset
  double messageMs = 0;  // per preset
  double loadMs[kCountKinds][kDelayKinds] = {};
  double uiCpuMs[kCountKinds][kDelayKinds] = {};
  double returnedMs = 0;  // the 255-preset load without delay, until RunWithProgress returned
  double startMs = 0;
  double bareStartMs = 0;
  double stages[kStages] = {};  // a traced start
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: trellum_bench RUNS CHART-DATA-FILE\n");
    return 2;
  }
  const int runs = std::max(1, std::atoi(argv[1]));
  const std::string chartFile = argv[2];
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS | ICC_LISTVIEW_CLASSES};
  ::InitCommonControlsEx(&controls);
  // The main thread's printers and bare library calls, released before main returns.
  ChannelLibraryScope channelLibrary;

  // One model per preset count; the printers hold 255 presets, "SlipMax" says how many are read.
  std::vector<std::unique_ptr<ProfileFixture>> models;
  for (int count : kCounts) {
    models.push_back(std::make_unique<ProfileFixture>("[{model}]\r\nSlipMax=" + std::to_string(count) + "\r\n"));
  }
  const std::string trellum = WindowsPath(TRELLUM_EXE), bare = WindowsPath(BARE_DIALOG_EXE);
  const std::string startTrellum = Quoted(trellum) + " /P \"BenchOne\" /O \"LPT1:\" /M " + Quoted(models[0]->model());
  const std::string startBare = Quoted(bare);
  TempFolder traceFolder;
  const std::string tracePath = traceFolder.PathOf("start.log");

  if (MedianRoundTripMs("Bench0") < 0) {
    std::printf("no round trip with Bench0: is the emulator running and ZQAPI_INI set?\n");
    return 1;
  }
  std::vector<Run> results;
  LoopProbe probe(::GetCurrentThreadId());
  for (int r = 0; r < runs; ++r) {
    Run run;
    run.roundTripMs = MedianRoundTripMs("Bench0");
    run.channelMs = ChannelPrimitivesMs("Bench0", kPresets);
    run.messageMs = MessagePrimitivesMs(kPresets);
    for (int c = 0; c < kCountKinds; ++c) {
      for (int d = 0; d < kDelayKinds; ++d) {
        std::string printer = "Bench" + std::to_string(kDelays[d]);
        LoadFigures f = LoadOnce(printer, models[c]->model());
        if (!f.ok || f.records != static_cast<size_t>(kCounts[c])) {
          std::printf("load of %d presets from %s failed: %s, %u records\n", kCounts[c], printer.c_str(),
                      f.ok ? "ok" : "FALSE", static_cast<unsigned>(f.records));
          return 1;
        }
        run.loadMs[c][d] = f.loadMs;
        run.uiCpuMs[c][d] = f.uiCpuMs;
        if (kCounts[c] == kPresets && kDelays[d] == 0) run.returnedMs = f.returnedMs;
      }
    }
    run.startMs = StartToFilledDialogMs(startTrellum);
    run.bareStartMs = StartToFilledDialogMs(startBare);
    if (!StartStages(startTrellum, tracePath, run.stages)) {
      std::printf("run %d: the traced start did not show its stages in %s\n", r + 1, tracePath.c_str());
      return 1;
    }
    if (run.roundTripMs < 0 || run.channelMs < 0 || run.messageMs < 0 || run.startMs < 0 || run.bareStartMs < 0) {
      std::printf(
          "run %d: a measurement failed (round trip %.2f, channel %.3f, messages %.3f, start %.1f, bare %.1f)\n", r + 1,
          run.roundTripMs, run.channelMs, run.messageMs, run.startMs, run.bareStartMs);
      return 1;
    }
    results.push_back(run);
    std::fprintf(stderr, "run %d of %d done\n", r + 1, runs);
  }
  std::vector<double> latencies = probe.Finish();

  const int all = kCountKinds - 1, one = 0;  // indexes of 255 and 1 presets
  auto across = [&](auto figure) {
    std::vector<double> values;
    for (const Run& run : results) values.push_back(figure(run));
    return SpreadOf(values);
  };
  auto limit = [](const Run& run, int count, int delayMs) { return run.roundTripMs + count * delayMs; };
  auto overlap = [&](int d) {
    return across([&](const Run& run) {
      return run.loadMs[all][d] / std::max(run.loadMs[all][0], limit(run, kPresets, kDelays[d]));
    });
  };
  auto perPreset = [&](const Run& run) { return (run.loadMs[all][0] - run.loadMs[one][0]) / (kPresets - 1); };
  auto uiShare = [&](int d) {
    return across([&](const Run& run) { return 100 * run.uiCpuMs[all][d] / run.loadMs[all][d]; });
  };

  std::printf("Preset loading: LoadThread behind ProgressDlg, our ZQAPI.dll, the emulator; %d runs.\n", runs);
  std::printf("Each figure: median  [smallest .. largest] over the runs; ratios are taken within each run.\n\n");
  std::printf("1. overlap, T(255, D) / max(T(255, 0), round trip + 255 x D)       goal <= 1.05\n");
  std::printf("     D = 2 ms    %s\n", Figure(overlap(1), "%.3f").c_str());
  std::printf("     D = 10 ms   %s\n", Figure(overlap(2), "%.3f").c_str());
  std::printf("2. program cost per preset / bare primitives                     goal <= 1.3\n");
  std::printf(
      "     ratio       %s\n",
      Figure(across([&](const Run& run) { return perPreset(run) / (run.channelMs + run.messageMs); }), "%.2f").c_str());
  std::printf("     per preset  %s ms  (T(255,0) - T(1,0)) / 254\n", Figure(across(perPreset), "%.3f").c_str());
  std::printf("     primitives  %s ms  one ZQSend + one ZQReceive\n",
              Figure(across([](const Run& run) { return run.channelMs; }), "%.3f").c_str());
  std::printf("                 %s ms  two cross-thread SendMessage to a dialog\n",
              Figure(across([](const Run& run) { return run.messageMs; }), "%.3f").c_str());
  std::printf("3. UI-thread CPU / load wall time, 255 presets                   goal <= 10 %%\n");
  for (int d = 0; d < kDelayKinds; ++d)
    std::printf("     D = %-2d ms   %s %%\n", kDelays[d], Figure(uiShare(d), "%.1f").c_str());
  Spread loop = SpreadOf(latencies);
  std::printf("4. message-loop answer time during the loads                     goal: max <= 50 ms\n");
  std::printf("     median %.2f ms, max %.2f ms over %u probes\n", loop.median, loop.high,
              static_cast<unsigned>(latencies.size()));
  std::printf("5. start to the filled dialog, one preset / a bare dialog        goal <= 1.2\n");
  std::printf("     ratio       %s\n",
              Figure(across([](const Run& run) { return run.startMs / run.bareStartMs; }), "%.2f").c_str());
  std::printf("     Trellum     %s ms\n", Figure(across([](const Run& run) { return run.startMs; }), "%.1f").c_str());
  std::printf("     bare dialog %s ms\n",
              Figure(across([](const Run& run) { return run.bareStartMs; }), "%.1f").c_str());
  std::printf("     where a start's time goes (a start with the trace on, beside the others):\n");
  for (int i = 0; i < kStages; ++i) {
    std::printf("       %-56s %s ms\n", kStageNames[i],
                Figure(across([&](const Run& run) { return run.stages[i]; }), "%.1f").c_str());
  }
  std::printf("\nLoad times T(n, D) in ms (medians; limit = round trip + n x D):\n");
  std::printf("  %5s %10s %10s %10s %10s %10s\n", "n", "D=0", "D=2", "D=10", "limit 2", "limit 10");
  FILE* chart = std::fopen(chartFile.c_str(), "w");
  if (chart) std::fprintf(chart, "# n  T(D=0)  T(D=2)  T(D=10)  limit(D=2)  limit(D=10)\n");
  for (int c = 0; c < kCountKinds; ++c) {
    double t[kDelayKinds];
    for (int d = 0; d < kDelayKinds; ++d) t[d] = across([&](const Run& run) { return run.loadMs[c][d]; }).median;
    double l2 = across([&](const Run& run) { return limit(run, kCounts[c], 2); }).median;
    double l10 = across([&](const Run& run) { return limit(run, kCounts[c], 10); }).median;
    std::printf("  %5d %10.1f %10.1f %10.1f %10.1f %10.1f\n", kCounts[c], t[0], t[1], t[2], l2, l10);
    if (chart) std::fprintf(chart, "%d %.2f %.2f %.2f %.2f %.2f\n", kCounts[c], t[0], t[1], t[2], l2, l10);
  }
  if (chart) std::fclose(chart);
  std::printf("  round trip %s ms; RunWithProgress returned (window gone) after %s ms for 255, D = 0\n",
              Figure(across([](const Run& run) { return run.roundTripMs; }), "%.2f").c_str(),
              Figure(across([](const Run& run) { return run.returnedMs; }), "%.1f").c_str());
  return 0;
}
