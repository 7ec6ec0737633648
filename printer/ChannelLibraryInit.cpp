// ChannelLibraryInit: the channel library's initialisation for one thread.
#include "printer/ChannelLibraryInit.h"

#include "printer/ChannelLibrary.h"

ChannelLibraryInit& ChannelLibraryInit::ForThisThread() {
  thread_local ChannelLibraryInit init;
  return init;
}

// The library's results are ignored: a thread whose initialisation failed finds no channels.
ChannelLibraryInit::ChannelLibraryInit() { ChannelLibrary::Get().Initialize(); }

ChannelLibraryInit::~ChannelLibraryInit() { ChannelLibrary::Get().Release(); }
