// InstanceRegistration: what the paper selection dialog needs from the table of running copies.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>

// One copy's entry for its printer, held while the dialog runs and given up when destroyed.
class InstanceRegistration {
 public:
  virtual ~InstanceRegistration() = default;
  // True when this copy serves the printer; false when another copy already does (that copy
  // has been brought to the front instead).
  virtual bool IsRegistered() const = 0;
};

// Registers the printer for the dialog's main window. The application supplies it, so that the
// dialog does not depend on where the table lives.
using InstanceRegistrar = std::function<std::unique_ptr<InstanceRegistration>(const char* printer, HWND mainWindow)>;
