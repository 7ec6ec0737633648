// The printer emulator's entry: reads its options and printer files, listens, serves until told to stop.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "emulator/AtomicFile.h"
#include "emulator/EmulatorOptions.h"
#include "emulator/Server.h"
#include "platform/Mbcs.h"

namespace {

// Set by the signal handler, the stdin watcher and the lifetime bound; the server polls it.
// A signal handler can reach nothing but a global.
std::atomic<bool> g_stop{false};

void OnSignal(int) { g_stop = true; }

void WatchStdin() {
  char buffer[256];
#ifdef _WIN32
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD n = 0;
  while (ReadFile(input, buffer, sizeof buffer, &n, nullptr) && n > 0) {
  }
#else
  while (read(0, buffer, sizeof buffer) > 0) {
  }
#endif
  g_stop = true;
}

bool LoadPrinters(const EmulatorOptions& options, std::vector<std::unique_ptr<Printer>>& printers,
                  std::string& error) {
  for (std::size_t i = 0; i < options.printerFiles.size(); ++i) {
    const std::string& file = options.printerFiles[i];
    std::string text;
    PrinterConfig config;
    if (!AtomicFile::Read(file, text, error) || !PrinterConfig::Parse(text, file, config, error)) return false;
    for (const auto& faultText : options.faults) config.faults.Set(faultText, error);  // checked by the option parser
    for (std::size_t j = 0; j < i; ++j) {
      if (mbcs::EqualNoCase(printers[j]->Name(), config.name)) {
        error = file + ": printer \"" + config.name + "\" is also served from " + options.printerFiles[j];
        return false;
      }
    }
    std::string stateFile = options.stateDir.empty() ? std::string()
                                                     : options.stateDir + "/printer" + std::to_string(i) + ".state";
    printers.push_back(std::make_unique<Printer>(std::move(config), stateFile));
    if (!printers.back()->LoadState(error)) return false;
  }
  return true;
}

bool WriteAddressFiles(const EmulatorOptions& options, const Server& server, std::string& error) {
  if (!options.iniFile.empty()) {
    std::string ini = "; Written by the printer emulator: which port on 127.0.0.1 serves which printer.\n[Printers]\n";
    for (const auto& p : server.Printers()) ini += p->Name() + "=" + std::to_string(server.Port()) + "\n";
    if (!AtomicFile::Write(options.iniFile, ini, error)) return false;
  }
  // The port file comes last: once it is there, everything else is ready.
  return options.portFile.empty() || AtomicFile::Write(options.portFile, std::to_string(server.Port()) + "\n", error);
}

}  // namespace

int main(int argc, char** argv) {
  EmulatorOptions options;
  std::string error;
  if (!EmulatorOptions::Parse(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    std::fprintf(stderr, "emulator: %s\n(emulator --help lists the options)\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(EmulatorOptions::Usage().c_str(), stdout);
    return 0;
  }
  std::vector<std::unique_ptr<Printer>> printers;
  if (!LoadPrinters(options, printers, error)) {
    std::fprintf(stderr, "emulator: %s\n", error.c_str());
    return 2;
  }
  ByteLog log(options.logDir);
  Server server(std::move(printers), log);
  if (!Socket::StartUp() || !server.Listen(options.port, error) || !WriteAddressFiles(options, server, error)) {
    std::fprintf(stderr, "emulator: %s\n", error.c_str());
    return 1;
  }
  std::printf("emulator: serving %zu printer(s) on 127.0.0.1:%d\n", server.Printers().size(), server.Port());
  std::fflush(stdout);

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  // The watchers may still wait when the server returns; the process's end stops them.
  if (options.watchStdin) std::thread(WatchStdin).detach();
  if (options.lifetimeSeconds > 0) {
    std::thread([seconds = options.lifetimeSeconds] {
      std::this_thread::sleep_for(std::chrono::seconds(seconds));
      g_stop = true;
    }).detach();
  }
  server.Run(g_stop);
  return 0;
}
