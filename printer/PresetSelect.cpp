// PresetSelect: the printer operations around the preset list that the dialog and the console
// program share: the command channel check and the select command.
#include "printer/PresetSelect.h"

#include "platform/Unicode.h"
#include "printer/ChannelTypes.h"
#include "printer/SlipMemory.h"
#include "printer/ZQPrinter.h"

bool PrinterNameFitsChannelLibrary(const std::string& printer) {
  return platform::ToSystemCodePage(printer).has_value();
}

bool HasCommandChannel(const std::string& printer, platform::TraceLog* trace) {
  ZQPrinter channels(printer.c_str(), 1, trace);
  return channels.IsChannelAvailable(ChannelCommandRaw) || channels.IsChannelAvailable(ChannelCommand);
}

bool SelectPresetOnPrinter(const std::string& printer, int number, platform::TraceLog* trace,
                           const std::function<bool()>& goAhead) {
  SlipMemory preset(number);
  // A printer object of its own: nothing of the load is reused.
  ZQPrinter channels(printer.c_str(), 1, trace);
  // The channel list may take seconds; the decision waits for it, so that what is decided is
  // only the opening of the channel and the send.
  channels.QueryChannel(ChannelData);
  if (goAhead && !goAhead()) return false;
  return SendInEnvelope(preset.SelectCommand(), channels, ChannelData) >= 0;
}

int SendInEnvelope(BinaryData command, ZQPrinter& printer, DWORD typeCode) {
  WrapForChannel(command, typeCode);
  return printer.Send(command, typeCode);
}
