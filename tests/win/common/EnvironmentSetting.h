// EnvironmentSetting: an environment variable for the programs a test starts, put back at the end.
#pragma once
#include <windows.h>

class EnvironmentSetting {
 public:
  EnvironmentSetting(const char* name, const char* value) : name_(name) { ::SetEnvironmentVariableA(name, value); }
  ~EnvironmentSetting() { ::SetEnvironmentVariableA(name_, nullptr); }
  EnvironmentSetting(const EnvironmentSetting&) = delete;
  EnvironmentSetting& operator=(const EnvironmentSetting&) = delete;

 private:
  const char* name_;
};
