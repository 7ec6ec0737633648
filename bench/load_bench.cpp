// Preset loading benchmark: 255 presets read by LoadThread behind its progress dialog, through
// our ZQAPI.dll from the printer emulator; prints the figures, asserts nothing.
//
// usage: trellum_bench FAST-PRINTER SLOW-PRINTER DELAY-MS [RUNS]
// The two printers hold the same 255 presets; the slow one answers each reply DELAY-MS after
// the previous one. ZQAPI_INI must lead our ZQAPI.dll to the emulator that serves them.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "LoadingFixtures.h"
#include "SettingsFixtures.h"
#include "platform/Thread.h"
#include "printer/ChannelTypes.h"
#include "printer/SlipMemory.h"
#include "printer/ZQPrinter.h"
#include "res/resource.h"
#include "ui/ProgressDlg.h"

namespace {

constexpr int kPresets = 255;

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

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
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
  LoadThread job(printer, model, list);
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

double MedianRoundTripMs(const std::string& printerName) {
  ZQPrinter printer(printerName.c_str(), 1);
  if (!(printer.QueryChannel(ChannelCommandRaw) & 1)) return -1;
  std::vector<double> trips;
  RoundTripMs(printer);  // opens the channel
  for (int i = 0; i < 21; ++i) {
    double trip = RoundTripMs(printer);
    if (trip < 0) return -1;
    trips.push_back(trip);
  }
  return Median(trips);
}

struct Series {
  double loadMs, returnedMs, uiCpuMs;
};

// Loads `runs` times; the medians, or false after printing what went wrong.
bool Measure(const std::string& printer, const std::string& model, int runs, Series& series) {
  std::vector<double> load, returned, cpu;
  for (int i = 0; i < runs; ++i) {
    LoadFigures f = LoadOnce(printer, model);
    if (!f.ok || f.records != kPresets) {
      std::printf("load from %s failed: %s, %u records\n", printer.c_str(), f.ok ? "ok" : "FALSE",
                  static_cast<unsigned>(f.records));
      return false;
    }
    load.push_back(f.loadMs);
    returned.push_back(f.returnedMs);
    cpu.push_back(f.uiCpuMs);
  }
  series = {Median(load), Median(returned), Median(cpu)};
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: trellum_bench FAST-PRINTER SLOW-PRINTER DELAY-MS [RUNS]\n");
    return 2;
  }
  const std::string fast = argv[1], slow = argv[2];
  const int delayMs = std::atoi(argv[3]);
  const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 3;
  ProfileFixture profile("[{model}]\nSlipMax=" + std::to_string(kPresets) + "\n");

  double roundTrip = MedianRoundTripMs(fast);
  if (roundTrip < 0) {
    std::printf("no round trip with %s: is the emulator running and ZQAPI_INI set?\n", fast.c_str());
    return 1;
  }
  LoopProbe probe(::GetCurrentThreadId());
  Series plain{}, delayed{};
  bool ok = Measure(fast, profile.model(), runs, plain) && Measure(slow, profile.model(), runs, delayed);
  std::vector<double> latencies = probe.Finish();
  if (!ok) return 1;

  double limit = roundTrip + kPresets * delayMs;
  std::printf("Preset loading: %d presets, LoadThread behind ProgressDlg, our ZQAPI.dll, the emulator\n", kPresets);
  std::printf("(medians of %d runs; load = RunWithProgress until the dialog takes the closing code)\n\n", runs);
  std::printf("  round trip, one request and its reply (median of 21)  %9.2f ms\n", roundTrip);
  std::printf("  load, no printer delay                                %9.2f ms\n", plain.loadMs);
  std::printf("  load, %d ms per reply                                  %9.2f ms\n", delayMs, delayed.loadMs);
  std::printf("  limit for that work: round trip + %d x %d ms         %9.2f ms\n", kPresets, delayMs, limit);
  std::printf("  ratio load / limit                                    %9.3f\n", delayed.loadMs / limit);
  std::printf("  UI thread CPU during the load, no delay               %9.2f ms\n", plain.uiCpuMs);
  std::printf("  UI thread CPU during the load, %d ms per reply         %9.2f ms\n", delayMs, delayed.uiCpuMs);
  std::printf("  dialog message loop, answer time over %4u probes   median %.2f ms, max %.2f ms\n",
              static_cast<unsigned>(latencies.size()), Median(latencies),
              latencies.empty() ? 0.0 : *std::max_element(latencies.begin(), latencies.end()));
  std::printf("  RunWithProgress returned after (window closed)        %9.2f ms / %.2f ms\n", plain.returnedMs,
              delayed.returnedMs);
  return 0;
}
