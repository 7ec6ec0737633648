// PresetSelect: the printer operations around the preset list that the dialog and the console
// program share: the command channel check and the select command.
#pragma once
#include <windows.h>

#include <string>

#include "printer/BinaryData.h"
#include "printer/ZQPrinter.h"

namespace platform {
class TraceLog;
}

// True when the printer name (UTF-8) has an exact form in the system code page, the only one
// the channel library takes; a printer whose name has none cannot be reached.
bool PrinterNameFitsChannelLibrary(const std::string& printer);

// True when the printer offers a usable command channel: the bare one, or else the framed one,
// with bit 0 of its status word set.
bool HasCommandChannel(const std::string& printer, platform::TraceLog* trace = nullptr);

// The select command for a preset, in two steps, so that a caller can decide whether it goes out
// at the last moment, once nothing is left to wait for but the send itself. A printer object of
// its own: nothing of the load is reused; the channel closes when the object goes.
class PresetSelect {
 public:
  PresetSelect(const std::string& printer, int number, platform::TraceLog* trace = nullptr);
  // Fetches the printer's channel list, which may take seconds.
  void FetchChannels();
  // Opens the printer's channel of type code 1 (fetching the list first if need be): false when
  // it has none or it does not open.
  bool OpenChannel();
  // Sends the command once, in the remote-mode envelope, on the opened channel: true when the
  // channel library took the bytes.
  bool Send();

 private:
  int m_nNumber;
  ZQPrinter m_channels;
};

// Both steps at once: true when the channel library took the select command's bytes.
bool SelectPresetOnPrinter(const std::string& printer, int number, platform::TraceLog* trace = nullptr);

// Sends a command in the envelope of the channel type: the printer's result, unchanged.
int SendInEnvelope(BinaryData command, ZQPrinter& printer, DWORD typeCode);
