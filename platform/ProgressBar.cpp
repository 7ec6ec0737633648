// Progress bar control of a dialog: small functions over its messages, no state of its own.
#include "platform/ProgressBar.h"

#include <commctrl.h>

namespace platform {

void ProgressBar::SetRange(WORD lower, WORD upper) const {
  ::SendMessageA(m_hwnd, PBM_SETRANGE, 0, MAKELPARAM(lower, upper));
}

void ProgressBar::SetStep(int step) const { ::SendMessageA(m_hwnd, PBM_SETSTEP, static_cast<WPARAM>(step), 0); }

void ProgressBar::SetPos(int pos) const { ::SendMessageA(m_hwnd, PBM_SETPOS, static_cast<WPARAM>(pos), 0); }

void ProgressBar::StepIt() const { ::SendMessageA(m_hwnd, PBM_STEPIT, 0, 0); }

int ProgressBar::GetPos() const { return static_cast<int>(::SendMessageA(m_hwnd, PBM_GETPOS, 0, 0)); }

int ProgressBar::GetUpper() const { return static_cast<int>(::SendMessageA(m_hwnd, PBM_GETRANGE, FALSE, 0)); }

void ProgressBar::SetRedraw(bool redraw) const {
  ::SendMessageA(m_hwnd, WM_SETREDRAW, redraw ? TRUE : FALSE, 0);
  // Painted now, not by a WM_PAINT later: turning redraw off again would drop a pending paint.
  if (redraw) ::RedrawWindow(m_hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

}  // namespace platform
