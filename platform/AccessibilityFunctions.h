// AccessibilityFunctions: what an accessible object needs of COM and Active Accessibility,
// loaded from the system folder when a reader first asks for one.
#pragma once
#include <windows.h>
#include <oleacc.h>

namespace platform {

// Only a screen reader asks for an accessible object: ole32, oleaut32 and oleacc are loaded on
// its first request instead of with the program. Once loaded they stay until the process ends
// (an object handed out may be called until then); loading again only counts up.
struct AccessibilityFunctions {
  decltype(&::CoInitializeEx) coInitializeEx = nullptr;
  decltype(&::CoUninitialize) coUninitialize = nullptr;
  decltype(&::CoDisconnectObject) coDisconnectObject = nullptr;
  decltype(&::SysAllocString) sysAllocString = nullptr;
  decltype(&::LresultFromObject) lresultFromObject = nullptr;
  decltype(&::AccessibleObjectFromWindow) accessibleObjectFromWindow = nullptr;
};

// True when every function was found.
bool LoadAccessibilityFunctions(AccessibilityFunctions& functions);

}  // namespace platform
