// demo_snapshot: starts Trellum, waits for its paper selection dialog, saves the dialog as a PNG
// picture and ends the program again. Used by the demo where no screen can be looked at.
//
//   demo_snapshot OUTPUT.png TRELLUM.exe ARGUMENT...
#include <windows.h>

#include <cstdio>
#include <string>

#include "ProgramFacts.h"
#include "ScreenImage.h"
#include "TrellumProcess.h"
#include "UiDriver.h"

namespace {

constexpr DWORD kStartTimeoutMs = 60000;

// An argument as it stands on a command line: quoted only where it holds blanks (Trellum takes
// a quoted token for a value, never for an option).
std::string OnCommandLine(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t") == std::string::npos) return argument;
  return "\"" + argument + "\"";
}

// The program's dialog, or its message box when the load failed.
HWND WaitForAnyWindow(const TrellumProcess& program) {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        found = program.FindWindowByCaption(shown::kDialogCaption);
        if (!found) found = program.FindWindowByCaption(shown::kProgramTitle);
        return found != nullptr || program.HasEnded();
      },
      kStartTimeoutMs);
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: demo_snapshot OUTPUT.png TRELLUM.exe ARGUMENT...\n");
    return 2;
  }
  std::string arguments;
  for (int i = 3; i < argc; ++i) arguments += OnCommandLine(argv[i]) + " ";

  TrellumProcess program(argv[2]);
  if (!program.Start(arguments)) {
    std::fprintf(stderr, "demo_snapshot: cannot start %s (error %lu)\n", argv[2], ::GetLastError());
    return 1;
  }
  HWND window = WaitForAnyWindow(program);
  if (!window) {
    std::fprintf(stderr, "demo_snapshot: Trellum showed no window (it %s)\n", program.HasEnded() ? "ended" : "still runs");
    return 1;
  }
  WaitUntilHandled(window, kHandledTimeoutMs);
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  RECT rect = {};
  ::GetWindowRect(window, &rect);
  bool saved = ScreenImage::Capture(rect).WritePng(argv[1]);

  // The dialog ends as on Escape; a failure box is answered.
  if (HWND list = ::GetDlgItem(window, kListId)) {
    PostKey(list, VK_ESCAPE);
  } else {
    std::fprintf(stderr, "demo_snapshot: Trellum says: %s\n", MessageBoxText(window).c_str());
    PostClick(::GetDlgItem(window, IDOK));
  }
  program.WaitForExit(kWindowTimeoutMs);
  if (!saved) std::fprintf(stderr, "demo_snapshot: cannot write %s\n", argv[1]);
  return saved ? 0 : 1;
}
