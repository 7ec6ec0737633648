// PresetSelect: the printer operations around the preset list that the dialog and the console
// program share: the command channel check and the select command.
#include "printer/PresetSelect.h"

#include "platform/Unicode.h"
#include "printer/ChannelTypes.h"
#include "printer/SlipMemory.h"
#include "printer/ZQPrinter.h"

namespace {
constexpr WORD kChannelAvailable = 0x0001;  // bit 0 of a channel's status word
}

bool PrinterNameFitsChannelLibrary(const std::string& printer) {
  return platform::ToCodePage(printer, CP_ACP).has_value();
}

bool HasCommandChannel(const std::string& printer, platform::TraceLog* trace) {
  ZQPrinter channels(printer.c_str(), 1, trace);
  if (channels.QueryChannel(ChannelCommandRaw) & kChannelAvailable) return true;
  return (channels.QueryChannel(ChannelCommand) & kChannelAvailable) != 0;
}

bool SelectPresetOnPrinter(const std::string& printer, int number, platform::TraceLog* trace) {
  SlipMemory preset(number);
  // A printer object of its own: nothing of the load is reused.
  ZQPrinter channels(printer.c_str(), 1, trace);
  return SendInEnvelope(preset.SelectCommand(), channels, ChannelData) >= 0;
}

int SendInEnvelope(BinaryData command, ZQPrinter& printer, DWORD typeCode) {
  if (typeCode == ChannelCommand) {
    WrapCommandFrame(command);
  } else if (typeCode != ChannelCommandRaw) {
    WrapRemoteMode(command);
  }
  return printer.Send(command, typeCode);
}
