// ZQPrinter through our ZQAPI.dll to the printer emulator: a preset read on each command channel.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "printer/ChannelLibrary.h"
#include "printer/ChannelLibraryScope.h"
#include "printer/ChannelTypes.h"
#include "printer/SlipMemory.h"
#include "printer/ZQPrinter.h"
#include "tests/win/common/EmulatorProcess.h"

namespace {

// The name of preset 3 holds ソ, whose trail byte is 5C.
const char kPrinter[] = "ZQPrinter テスト";
const char kPrinterFile[] =
    "printer \"ZQPrinter テスト\"\n"
    "channel 0x10010003 0x0001\n"
    "channel 0x10000003 0x0001\n"
    "channel 1 0x0003\n"
    "preset 1 name=\"普通紙\" path=0x0101\n"
    "preset 3 name=\"伝票ソ3\" path=0x0203\n"
    "current 3\n";

std::string Text(const BinaryData& data) {
  return std::string(reinterpret_cast<const char*>(data.GetData()), static_cast<size_t>(data.GetLength()));
}

// Preset 3's record as the emulator holds it: number, name padded to 20 bytes, path code high
// byte first, 5 unused bytes, state 1 (current).
std::string ExpectedRecord() {
  std::string name = "伝票ソ3";
  name.resize(20, '\0');
  return std::string("\x03", 1) + name + std::string("\x02\x03\0\0\0\0\0\x01", 8);
}

// One reply, tried again while nothing arrives, as the preset loader does.
int ReceiveReply(ZQPrinter& printer, BinaryData& reply, DWORD typeCode) {
  int result = ResultNoReply;
  for (int attempt = 0; attempt < 12 && result == ResultNoReply; ++attempt) {
    result = printer.Receive(reply, 5000, typeCode);
  }
  return result;
}

TEST(ChannelsWithEmulator, Preset3IsReadOnEachCommandChannel) {
  EmulatorProcess emulator;
  ASSERT_NE(0, emulator.start(kPrinterFile)) << emulator.lastError();
  ASSERT_TRUE(ChannelLibrary::Get().IsLoaded());

  ChannelLibraryScope channelLibrary;
  ZQPrinter printer(u8"ZQPrinter テスト", 1);
  EXPECT_EQ(0x0003, printer.QueryChannel(ChannelData));
  for (DWORD typeCode : {ChannelCommandRaw, ChannelCommand}) {
    SCOPED_TRACE(typeCode);
    EXPECT_EQ(1, printer.QueryChannel(typeCode) & 1);
    SlipMemory preset(3);
    BinaryData request = preset.RequestCommand();
    if (typeCode == ChannelCommand) WrapCommandFrame(request);
    ASSERT_GE(printer.Send(request, typeCode), 0);
    EXPECT_EQ(Text(request), emulator.readLog(typeCode));

    BinaryData reply;
    ASSERT_GT(ReceiveReply(printer, reply, typeCode), 0);
    if (typeCode == ChannelCommand) {
      StripFrameHeader(reply);
    } else {
      StripLineHeader(reply);
    }
    preset.SetReply(reply);
    EXPECT_EQ(ExpectedRecord(), Text(preset.GetRecord()));
    EXPECT_EQ(u8"伝票ソ3", preset.GetName());
  }
}

}  // namespace
