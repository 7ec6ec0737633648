// Uses the channel library on its main thread and on a worker, then ends: the parent test reads
// the scripted library's log file to see when each thread released the library.
#include <windows.h>

#include <cstdio>
#include <thread>

#include "ScriptedChannel.h"
#include "printer/BackThread.h"
#include "res/resource.h"
#include "printer/ChannelTypes.h"
#include "printer/ZQPrinter.h"

namespace {

void Note(const char* path, const char* text) {
  if (FILE* file = std::fopen(path, "ab")) {
    std::fprintf(file, "%s thread=%lu\r\n", text, static_cast<unsigned long>(GetCurrentThreadId()));
    std::fclose(file);
  }
}

void UsePrinter() {
  ZQPrinter printer("PRN", 1);
  printer.Send(BinaryData(1), ChannelCommand);
}

class PrinterJob : public BackThread {
 public:
  explicit PrinterJob(const char* log) : log_(log) {}

 protected:
  bool InitInstance() override {
    if (!PassStartGate()) return false;
    Note(log_, "job");
    UsePrinter();
    EndProgress(true);
    return false;
  }

 private:
  const char* log_;
};

}  // namespace

// argv[1]: the log file.
int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const char* log = argv[1];
  Note(log, "main");
  ScriptedSetLogFile(log);
  const ScriptedRecord record = {ChannelCommand, 1, 0};
  ScriptedSetChannels(&record, 1);
  UsePrinter();
  UsePrinter();
  std::thread worker([log] {
    Note(log, "worker");
    UsePrinter();
  });
  worker.join();
  // A worker of the system's own kind, as the preset loader runs it behind the progress dialog.
  PrinterJob job(log);
  job.RunWithProgress(IDS_LOADING, nullptr);
  Note(log, "return");
  return 0;
}
