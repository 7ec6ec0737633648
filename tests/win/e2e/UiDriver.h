// Driving another process's windows from outside, as a user would: texts, focus, clicks, keys.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

// The tests' texts are code page 932 (their literals, as the program's strings read on a
// Japanese system). Windows are read and programs started by characters (the W functions) and
// the texts converted from and to code page 932 explicitly, so that a test reads the same
// whatever the system code page it runs under.
std::wstring FromShiftJis(const std::string& text);
std::string ToShiftJis(const std::wstring& text);

// Sends a message to a window of another process and returns the answer; 0 when none came
// within a few seconds, so that a program that stopped cannot stop the test with it.
LRESULT Ask(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

// The top-level windows that belong to a process.
std::vector<HWND> TopLevelWindowsOf(DWORD processId);
std::string ClassOf(HWND hwnd);
// The window's text, asked from its own thread, read as characters (code page 932).
std::string TextOf(HWND hwnd);
// The text of a message box: its static child 0xFFFF, line breaks as LF alone (the system's
// formatting may have written them as CR LF).
std::string MessageBoxText(HWND box);
// The window with the keyboard focus on a thread of another process; null when none.
HWND FocusOf(DWORD threadId);

// Presses a button by posting BM_CLICK: a button that opens a modal box would block a sender.
void PostClick(HWND button);
// A key pressed and released on the window (posted, as a keyboard would deliver it).
void PostKey(HWND hwnd, UINT virtualKey);

// Returns once the dialog's thread has handled every message posted to it before this call,
// and every message it posted to itself while handling them. It posts a marker twice, a value
// that changes nothing the user sees (the list's hover time, which only a list that tracks the
// mouse uses); each is seen only after what was queued before it.
bool WaitUntilHandled(HWND dialog, DWORD timeoutMs);
