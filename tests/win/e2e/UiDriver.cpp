// Driving another process's windows from outside, as a user would: texts, focus, clicks, keys.
#include "UiDriver.h"

#include <commctrl.h>

#include <algorithm>

#include "ProgramFacts.h"
#include "TrellumProcess.h"

namespace {

// Each marker value is new, so that no earlier one can be mistaken for it.
DWORD g_lastMarker = 1000;
constexpr DWORD kAnswerTimeoutMs = 5000;

// EnumWindows passes on a single LPARAM, so the wanted process id and the list to fill travel
// together as a pair. Returning TRUE keeps the enumeration going to the last window.
BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM param) {
  auto* found = reinterpret_cast<std::pair<DWORD, std::vector<HWND>>*>(param);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(hwnd, &owner);
  if (owner == found->first) found->second.push_back(hwnd);
  return TRUE;
}

}  // namespace

std::wstring FromShiftJis(const std::string& text) {
  if (text.empty()) return std::wstring();
  // This first call only measures. As the length is given, no terminating null is converted or
  // counted; a failed measure gives 0 and so an empty string.
  const int length = ::MultiByteToWideChar(932, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0) ::MultiByteToWideChar(932, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
  return wide;
}

std::string ToShiftJis(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int size = static_cast<int>(text.size());
  const int length = ::WideCharToMultiByte(932, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) ::WideCharToMultiByte(932, 0, text.data(), size, &bytes[0], length, nullptr, nullptr);
  return bytes;
}

LRESULT Ask(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR answer = 0;
  if (!::SendMessageTimeoutA(hwnd, message, wParam, lParam, SMTO_NORMAL, kAnswerTimeoutMs, &answer)) return 0;
  return static_cast<LRESULT>(answer);
}

std::vector<HWND> TopLevelWindowsOf(DWORD processId) {
  std::pair<DWORD, std::vector<HWND>> found{processId, {}};
  ::EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&found));
  return found.second;
}

std::string ClassOf(HWND hwnd) {
  char name[256] = {};
  ::GetClassNameA(hwnd, name, sizeof name);
  return name;
}

std::string TextOf(HWND hwnd) {
  DWORD_PTR length = 0;
  if (!hwnd || !::SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kAnswerTimeoutMs, &length)) {
    return {};
  }
  // WM_GETTEXT's size includes the terminating null but its answer does not: a 3-character title
  // gets a buffer of 4 and is cut back to 3 below.
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  ::SendMessageTimeoutW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]), SMTO_ABORTIFHUNG,
                        kAnswerTimeoutMs, &copied);
  text.resize(copied);
  return ToShiftJis(text);
}

std::string MessageBoxText(HWND box) {
  std::string text = TextOf(::GetDlgItem(box, 0xFFFF));
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

HWND FocusOf(DWORD threadId) {
  GUITHREADINFO info = {};
  // GetGUIThreadInfo fails unless cbSize is set.
  info.cbSize = sizeof info;
  return ::GetGUIThreadInfo(threadId, &info) ? info.hwndFocus : nullptr;
}

void PostClick(HWND button) { ::PostMessageA(button, BM_CLICK, 0, 0); }

void PostKey(HWND hwnd, UINT virtualKey) {
  // A key message's lParam holds the repeat count in its low bits and the scan code from bit 16;
  // key-up also sets bits 30 and 31 (was down, now released). For Escape, scan code 1, that gives
  // 0x00010001 and 0xC0010001.
  UINT scan = ::MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC);
  ::PostMessageA(hwnd, WM_KEYDOWN, virtualKey, 1 | (scan << 16));
  ::PostMessageA(hwnd, WM_KEYUP, virtualKey, 1 | (scan << 16) | (3u << 30));
}

bool WaitUntilHandled(HWND dialog, DWORD timeoutMs) {
  HWND marker = ::GetDlgItem(dialog, kListId);
  if (!marker) return false;
  // With g_lastMarker at 1000, the rounds wait for 1001 and then 1002. The marker has to be
  // posted: a sent message would overtake the queue and prove nothing. Ask's query is sent and may
  // overtake the marker, which only makes WaitUntil look again.
  for (int round = 0; round < 2; ++round) {
    const DWORD expected = ++g_lastMarker;
    ::PostMessageA(marker, LVM_SETHOVERTIME, 0, expected);
    bool seen =
        WaitUntil([&] { return static_cast<DWORD>(Ask(marker, LVM_GETHOVERTIME)) == expected || !::IsWindow(dialog); },
                  timeoutMs);
    // A dialog that closed also ends the wait, so its existence is checked again before the round
    // counts as handled.
    if (!seen || !::IsWindow(dialog)) return false;
  }
  return true;
}
