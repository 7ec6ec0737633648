// Uses the channel library on its main thread and on a worker, then ends: the parent test reads
// the scripted library's log file to see when each thread released the library.
#include <windows.h>

#include <cstdio>

#include "ScriptedChannel.h"
#include "platform/Thread.h"
#include "printer/ChannelLibraryScope.h"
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

}  // namespace

// argv[1]: the log file.
int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const char* log = argv[1];
  Note(log, "main");
  ScriptedSetLogFile(log);
  // As a real library may: each release starts a thread and waits for it.
  ScriptedReleaseStartsThread(5000);
  const ScriptedRecord record = {ChannelCommand, 1, 0};
  ScriptedSetChannels(&record, 1);
  {
    // As WinMain holds it.
    ChannelLibraryScope channelLibrary;
    UsePrinter();
    UsePrinter();
    // A thread as the program starts its workers, with its scope as BackThread's worker has.
    platform::Thread worker;
    worker.Start([log]() -> DWORD {
      ChannelLibraryScope workerChannelLibrary;
      Note(log, "worker");
      UsePrinter();
      return 0;
    });
    worker.Wait();
  }
  Note(log, "return");
  return 0;
}
