// AccessibilityFunctions: what an accessible object needs of COM and Active Accessibility,
// loaded from the system folder when a reader first asks for one.
#include "platform/AccessibilityFunctions.h"

#include "platform/Library.h"

namespace platform {

namespace {

// A library of the system folder, kept until the process ends; null when it cannot be loaded.
HMODULE KeepSystemLibrary(const char* fileName) {
  Library library;
  return library.LoadFromSystemFolder(fileName) == 0 ? library.release() : nullptr;
}

template <typename Function>
bool Find(HMODULE module, const char* name, Function& function) {
  // GetProcAddress gives a generic function pointer; the system's header fixes the type.
  function = module ? reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name))) : nullptr;
  return function != nullptr;
}

}  // namespace

bool LoadAccessibilityFunctions(AccessibilityFunctions& f) {
  HMODULE ole32 = KeepSystemLibrary("ole32.dll");
  HMODULE oleaut32 = KeepSystemLibrary("oleaut32.dll");
  HMODULE oleacc = KeepSystemLibrary("oleacc.dll");
  return Find(ole32, "CoInitializeEx", f.coInitializeEx) && Find(ole32, "CoUninitialize", f.coUninitialize) &&
         Find(ole32, "CoDisconnectObject", f.coDisconnectObject) &&
         Find(oleaut32, "SysAllocString", f.sysAllocString) && Find(oleacc, "LresultFromObject", f.lresultFromObject) &&
         Find(oleacc, "AccessibleObjectFromWindow", f.accessibleObjectFromWindow);
}

}  // namespace platform
