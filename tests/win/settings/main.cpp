// Test program entry: GoogleTest, or with --show-window a child that shows a window.
// The child keeps its window until it is closed (at most 10 s): the start-up test uses it to show
// that its window watch sees windows at all.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

int ShowWindowChild() {
  HWND window = ::CreateWindowExA(0, "STATIC", "settings test window", WS_OVERLAPPEDWINDOW, 0, 0, 200,
                                  100, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
  if (!window) return 2;
  ::ShowWindow(window, SW_SHOW);
  const DWORD start = ::GetTickCount();
  while (::IsWindow(window) && ::GetTickCount() - start < 10000) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
  }
  return ::IsWindow(window) ? 3 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--show-window") == 0) return ShowWindowChild();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
