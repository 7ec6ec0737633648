// Progress bar control of a dialog: small functions over its messages, no state of its own.
#pragma once
#include <windows.h>

namespace platform {

class ProgressBar {
 public:
  explicit ProgressBar(HWND hwnd = nullptr) : m_hwnd(hwnd) {}
  void Attach(HWND hwnd) { m_hwnd = hwnd; }
  HWND GetHwnd() const { return m_hwnd; }

  // The range as the control keeps it: two unsigned 16-bit bounds.
  void SetRange(WORD lower, WORD upper) const;
  void SetStep(int step) const;
  void SetPos(int pos) const;
  void StepIt() const;
  int GetPos() const;
  int GetUpper() const;
  // Whether the control paints when its position changes. While off, the position still moves
  // (GetPos is exact) but nothing is drawn; turned on again, the bar is painted at once.
  void SetRedraw(bool redraw) const;

 private:
  HWND m_hwnd;
};

}  // namespace platform
