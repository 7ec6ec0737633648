// Test help: runs a program and notes every window it creates and any visible one it has.
#pragma once
#include <windows.h>

#include <string>

struct WatchedRun {
  bool started = false;
  bool ended = false;  // within the time bound
  DWORD exitCode = STILL_ACTIVE;
  // Every window the process created, hidden ones included (the system's own as well).
  int windowsCreated = 0;
  // A visible top-level window of the process was found while it ran (and asked to close).
  bool sawVisibleWindow = false;
};

// Starts commandLine suspended, hooks the creation of the new process's windows (an
// out-of-context event hook: Wine reports creation, though not showing, to other processes),
// lets it run and polls its top-level windows until it ends, at most timeoutMs; a visible one is
// sent WM_CLOSE, and a process still running at the bound is terminated.
WatchedRun RunWatched(const std::string& commandLine, DWORD timeoutMs);
