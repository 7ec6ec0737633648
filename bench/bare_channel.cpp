// The child CPU benchmark's second yardstick: what the channel library itself does for one list
// run of N presets (N requests, then N replies, on one channel straight through ZQAPI.dll),
// without the program around it. scripts/bench.sh measures it as a whole process.
//
// usage: trellum_bare_channel PRINTER N       (ZQAPI_INI leads ZQAPI.dll to the emulator)
#include <cstdlib>

#include "printer/ChannelLibrary.h"
#include "printer/ChannelLibraryScope.h"
#include "printer/ChannelTypes.h"
#include "printer/SlipMemory.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const int count = std::atoi(argv[2]);
  ChannelLibraryScope scope;
  ChannelLibraryScope::InitializeForThisThread();
  const ChannelLibrary& library = ChannelLibrary::Get();
  const int handle = library.OpenChannel(1, argv[1], ChannelCommandRaw);
  if (handle < 0) return 1;
  bool ok = true;
  for (int number = 1; number <= count && ok; ++number) {
    BinaryData request = SlipMemory(number).RequestCommand();
    ok = library.Send(handle, request.GetData(), request.GetLength()) >= 0;
  }
  char reply[1024];
  for (int i = 0; i < count && ok; ++i) {
    int size = sizeof reply;
    ok = library.Receive(handle, reply, &size, 5000) > 0;
  }
  library.CloseChannel(handle);
  return ok ? 0 : 1;
}
