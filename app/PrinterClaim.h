// PrinterClaim: one copy's machine-wide hold on a printer, seen by every session and user.
#pragma once
#include <windows.h>

#include <string>

#include "platform/Handle.h"

// A named mutex in the global namespace, owned while the copy serves the printer. Any user may
// create it and open it to wait on it (its security descriptor grants everyone SYNCHRONIZE and
// MUTEX_MODIFY_STATE, nothing else), so a scheduled task in session 0 and a dialog in a user's
// session meet the same object. The system gives a mutex up when its owner ends, however it
// ends: a copy that was killed or crashed leaves the printer free.
// Owned by the thread that constructed it; the destructor, on that thread, gives it up.
class PrinterClaim {
 public:
  enum class State {
    Held,       // this copy serves the printer
    Elsewhere,  // another copy, of any session or user, serves it
    Unusable    // the object could not be made (another kind of object holds its name)
  };

  explicit PrinterClaim(const std::string& objectName);
  ~PrinterClaim();
  PrinterClaim(const PrinterClaim&) = delete;
  PrinterClaim& operator=(const PrinterClaim&) = delete;

  State GetState() const { return m_state; }
  // The system's error when Unusable, else 0.
  DWORD GetError() const { return m_dwError; }

 private:
  platform::Handle m_mutex;
  State m_state = State::Unusable;
  DWORD m_dwError = 0;
};
