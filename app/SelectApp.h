// The application object: start-up, command line and the model's profile check.
#pragma once
#include <optional>
#include <string>

#include "platform/HomeMonitor.h"
#include "platform/TraceLog.h"

class SelectApp {
 public:
  SelectApp() = default;
  SelectApp(const SelectApp&) = delete;
  SelectApp& operator=(const SelectApp&) = delete;

  // Runs start-up to its end: every refusal is silent. Always false: the program then ends
  // without a message loop of its own.
  bool InitInstance();

  // Parses one line of options into the three fields. True when every option was understood
  // and every response file was read and deleted.
  bool ParseArguments(const std::string& text);

  // True when the model's profile exists, keeps presets and offers paper selection.
  bool CheckProfile();

  // The launch stage: the printer's channel check, then the paper selection dialog.
  void Launch();
  bool CheckChannel();

  // The three texts, in UTF-8.
  std::string m_strPrinter;
  std::string m_strPort;
  std::string m_strModel;
  // The support trace, open when the user settings name a trace file.
  platform::TraceLog m_trace;
  // The monitor every window of the program opens on: decided once, as the program starts,
  // while the tool that started it is still the foreground window.
  std::optional<platform::HomeMonitor> m_home;
};
