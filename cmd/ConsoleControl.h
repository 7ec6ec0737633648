// ConsoleControl: the process's console control handler, routed to one target while it lives.
#pragma once
#include <windows.h>

// What the console's control events reach. Both run on a thread the console starts.
class ConsoleControlTarget {
 public:
  virtual ~ConsoleControlTarget() = default;
  // Ctrl+C or Ctrl+Break. True: handled.
  virtual bool OnConsoleBreak() = 0;
  // The console window is being closed: the system ends the process a few seconds later.
  virtual void OnConsoleClose() = 0;
};

// Registers the handler for the process; events reach the target from then on. The destructor
// routes no more events and returns once a call into the target has returned, so that the
// target may be destroyed next: the handler stays registered as the process ends and may be
// called at any moment. Ctrl+C and Ctrl+Break that come later are taken and dropped (the
// process is ending with its own exit code); a closing console then ends the process as usual.
// One at a time in a process.
class ConsoleControl {
 public:
  explicit ConsoleControl(ConsoleControlTarget& target);
  ~ConsoleControl();
  ConsoleControl(const ConsoleControl&) = delete;
  ConsoleControl& operator=(const ConsoleControl&) = delete;

  // The handler the system calls (tests call it as the console would).
  static BOOL WINAPI Dispatch(DWORD event);
};
