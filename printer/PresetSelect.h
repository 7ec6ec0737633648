// PresetSelect: the printer operations around the preset list that the dialog and the console
// program share: the command channel check and the select command.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "printer/BinaryData.h"

class ZQPrinter;
namespace platform {
class TraceLog;
}

// True when the printer name (UTF-8) has an exact form in the system code page, the only one
// the channel library takes; a printer whose name has none cannot be reached.
bool PrinterNameFitsChannelLibrary(const std::string& printer);

// True when the printer offers a usable command channel: the bare one, or else the framed one,
// with bit 0 of its status word set.
bool HasCommandChannel(const std::string& printer, platform::TraceLog* trace = nullptr);

// Sends the select command for the preset number once, in the remote-mode envelope, on the
// printer's channel of type code 1. True when the channel library took the bytes. With goAhead,
// it is asked once the printer's channels are known, just before the command goes out: false
// sends nothing (and gives false).
bool SelectPresetOnPrinter(const std::string& printer, int number, platform::TraceLog* trace = nullptr,
                           const std::function<bool()>& goAhead = nullptr);

// Sends a command in the envelope of the channel type: the printer's result, unchanged.
int SendInEnvelope(BinaryData command, ZQPrinter& printer, DWORD typeCode);
