// Test help: drives a running progress dialog from a worker thread, as a job would, and looks
// at its controls; runs a dialog with such a scripted worker, bounded in time.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "ui/ProgressDlg.h"

// Polls cond until it holds or ms have passed; true when it holds.
bool WaitFor(const std::function<bool()>& cond, DWORD ms = 10000);

// The dialog seen from another thread of the process. Reads go through sent messages, so the
// dialog's thread answers them while its modal loop runs.
class DialogWatch {
 public:
  explicit DialogWatch(HWND dialog) : dialog_(dialog) {}
  HWND hwnd() const { return dialog_; }

  LRESULT Send(WPARAM code, LPARAM value = 0) const;
  void Post(WPARAM code, LPARAM value = 0) const;

  bool IsOpen() const { return ::IsWindow(dialog_) != FALSE; }
  bool IsVisible() const { return ::IsWindowVisible(dialog_) != FALSE; }
  int Pos() const;
  int Upper() const;
  std::string Text() const;
  bool CancelEnabled() const;
  bool CancelHasFocus() const;

  // Clicks the Cancel button as the mouse would; returns once the dialog has handled it.
  void ClickCancel() const;
  // Posts a key press to the control that has the focus (or the dialog), as the keyboard would.
  void PostKey(UINT vk) const;
  // Posts a code behind everything posted before and waits until the dialog has handled the
  // posts. Needed before a sent code or a look: sent messages overtake posted ones. The code is
  // a text change to another string than the one shown. True when it was handled in time.
  bool Flush() const;
  // Posts code 1 and waits until the dialog has handled it.
  void SetRange(LPARAM steps) const;

 private:
  HWND Item(int id) const { return ::GetDlgItem(dialog_, id); }

  HWND dialog_;
};

// A progress dialog that notes what its bar showed when it closed.
class RecordingProgressDlg : public ProgressDlg {
 public:
  using ProgressDlg::ProgressDlg;
  int finalPos = -1;
  int finalUpper = -1;

 protected:
  void OnDestroy() override;
};

// How one scripted run ended.
struct ScriptedRun {
  INT_PTR result = 0;
  int finalPos = -1;
  int finalUpper = -1;
  bool gateReleased = false;  // the worker got through the start gate
  bool forcedClose = false;   // the dialog stayed open after the script and was made to close
};

// Runs a ProgressDlg (first text: string textId) on this thread with its start gate, while
// script drives it from a worker that first passes the gate, as BackThread's jobs do. A dialog
// still open 10 s after the script has ended is closed by force and reported so.
ScriptedRun RunScripted(const std::function<void(const DialogWatch&)>& script, UINT textId);
