// ChannelLibraryInit: the channel library's initialisation for one thread.
#pragma once

// Every thread that uses the channel library initialises it once, before its first other call,
// and releases it when the thread ends. The object is thread-local: its constructor calls
// ZQInitialize, its destructor ZQRelease.
class ChannelLibraryInit {
 public:
  // The calling thread's object; the thread's first call creates it, and so initialises the
  // library. The runtime destroys it when the thread ends, and the main thread's as the
  // process ends.
  static ChannelLibraryInit& ForThisThread();

  ChannelLibraryInit(const ChannelLibraryInit&) = delete;
  ChannelLibraryInit& operator=(const ChannelLibraryInit&) = delete;

 private:
  ChannelLibraryInit();
  ~ChannelLibraryInit();
};
