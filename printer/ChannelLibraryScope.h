// ChannelLibraryScope: one thread's use of the channel library, from its first printer to the
// scope's end.
#pragma once

namespace platform {
class TraceLog;
}

// Every thread that uses the channel library holds one on its own stack for as long as it does
// (the program: WinMain and the worker's thread function). The thread's first ZQPrinter within
// the scope initialises the library (ZQInitialize); the end of the scope releases it
// (ZQRelease) from ordinary code. Never at thread detach or process end: that runs under the
// loader lock, where a library whose release waits for a thread of its own hangs.
// A scope on a thread that has one already does nothing. A thread without a scope does not
// use the library: its printers find no channels.
class ChannelLibraryScope {
 public:
  ChannelLibraryScope();
  ~ChannelLibraryScope();
  ChannelLibraryScope(const ChannelLibraryScope&) = delete;
  ChannelLibraryScope& operator=(const ChannelLibraryScope&) = delete;

  // Initialises the library for the calling thread once within its scope. False when the
  // thread has no scope. With a trace, ZQInitialize and the scope's ZQRelease are written to it.
  static bool InitializeForThisThread(platform::TraceLog* trace = nullptr);

 private:
  bool m_bOuter = false;                   // the thread's outermost scope, which does the work
  bool m_bInitialized = false;             // ZQInitialize was called within this scope
  platform::TraceLog* m_pTrace = nullptr;  // not owned; outlives the scope
};
