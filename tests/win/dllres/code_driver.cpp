// A driver library with code: its entry point leaves a named event behind, so a test can tell
// whether any of its code ran in the process that loaded it.
#include <windows.h>
#include <string>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    std::string name = "TrellumCodeDriverRan-" + std::to_string(GetCurrentProcessId());
    // Deliberately kept open for the life of the process: the event is the trace.
    CreateEventA(nullptr, TRUE, TRUE, name.c_str());
  }
  return TRUE;
}
