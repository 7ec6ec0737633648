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

PresetSelect::PresetSelect(const std::string& printer, int number, platform::TraceLog* trace)
    : m_nNumber(number), m_channels(printer.c_str(), 1, trace) {}

void PresetSelect::FetchChannels() { m_channels.QueryChannel(ChannelData); }

bool PresetSelect::OpenChannel() { return m_channels.OpenChannel(ChannelData); }

bool PresetSelect::Send() {
  return SendInEnvelope(SlipMemory(m_nNumber).SelectCommand(), m_channels, ChannelData) >= 0;
}

bool SelectPresetOnPrinter(const std::string& printer, int number, platform::TraceLog* trace) {
  PresetSelect select(printer, number, trace);
  // A failed open is not tried again by the send.
  return select.OpenChannel() && select.Send();
}

int SendInEnvelope(BinaryData command, ZQPrinter& printer, DWORD typeCode) {
  WrapForChannel(command, typeCode);
  return printer.Send(command, typeCode);
}
