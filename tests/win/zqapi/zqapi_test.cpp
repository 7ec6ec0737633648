// Our ZQAPI.dll against the printer emulator: every call contract of the channel library, and faults.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <thread>

#include "printer/ChannelLibraryScope.h"
#include "printer/ChannelTypes.h"
#include "printer/SlipMemory.h"
#include "printer/ZQPrinter.h"
#include "tests/win/common/EmulatorProcess.h"
#include "zqapi/Socket.h"
#include "zqapi/WireFrame.h"
#include "zqapi/ZQAPI.h"

namespace {

// Request and Parse compare a type with kFramed and treat everything else as raw. A raw command
// travels as bare bytes, a framed one behind the header from WrapCommandFrame. Selects go over
// kData inside the remote-mode envelope.
constexpr unsigned long kRaw = ChannelCommandRaw;
constexpr unsigned long kFramed = ChannelCommand;
constexpr unsigned long kData = ChannelData;

// The name has single-byte letters (compared without case) and double-byte characters; preset 0's
// name has the trail byte 5C (ソ), preset 3's a quote and a semicolon.
const char kPrinter[] = "Trellum テスト-A";
// The tests' expected values come from this text. Preset 3 is current, so its record ends in 1,
// while presets 0 and 5 end in 2. The doubled quotes stand for one quote each. Preset 9 is left
// out on purpose of the ordering test, which asks for an undefined preset.
const char kPrinterFile[] =
    "# three channels, presets 0, 3 and 5, preset 3 current\n"
    "printer \"Trellum テスト-A\"\n"
    "channel 0x10010003 0x0001\n"
    "channel 0x10000003 0x0001\n"
    "channel 1 0x0003\n"
    "preset 0 name=\"ソフト\" path=0x0101\n"
    "preset 3 name=\"Slip \"\"A\"\" ;\" path=0x0203\n"
    "preset 5 name=\"12345678901234567890\" path=7 state=2\n"
    "current 3\n";

// The seven functions, taken from the DLL as the program takes them.
struct Library {
  ZQInitializeFn Initialize;
  ZQReleaseFn Release;
  ZQGetAvailableChannelFn GetAvailableChannel;
  ZQOpenChannelFn OpenChannel;
  ZQCloseChannelFn CloseChannel;
  ZQSendFn Send;
  ZQReceiveFn Receive;
};

template <typename Fn>
bool Take(HMODULE module, const char* name, Fn& fn) {
  // Going through void* avoids compiler warnings about casting between unrelated function pointer
  // types. Nothing checks the signature: Fn comes from the field, so the typedefs in ZQAPI.h must
  // match the export. A missing export stays null and gives false.
  fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  return fn != nullptr;
}

// Our DLL beside the test program, loaded once and kept for the whole test program.
const Library* LoadOurLibrary() {
  static Library library;
  // The initialiser of a static runs once, so a failed load is remembered too and each later SetUp
  // fails at its assertion. The module is not freed, which keeps the function pointers valid until
  // the process ends.
  static bool loaded = [] {
    char self[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
    std::string path(self, n);
    // Keeps the folder with its backslash: C:\out\zqapi_test.exe gives C:\out\ZQAPI.dll. The full
    // path matters, because LOAD_WITH_ALTERED_SEARCH_PATH needs one to look for the DLL's own
    // dependencies beside it.
    path = path.substr(0, path.find_last_of('\\') + 1) + "ZQAPI.dll";
    HMODULE m = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    return m && Take(m, "ZQInitialize", library.Initialize) && Take(m, "ZQRelease", library.Release) &&
           Take(m, "ZQGetAvailableChannel", library.GetAvailableChannel) &&
           Take(m, "ZQOpenChannel", library.OpenChannel) && Take(m, "ZQCloseChannel", library.CloseChannel) &&
           Take(m, "ZQSend", library.Send) && Take(m, "ZQReceive", library.Receive);
  }();
  return loaded ? &library : nullptr;
}

// Copies by length, so zero bytes inside a record or command survive and count in comparisons.
std::string Bytes(const BinaryData& data) {
  return std::string(reinterpret_cast<const char*>(data.GetData()), static_cast<std::size_t>(data.GetLength()));
}

// SetUp and TearDown hold one initialisation around each test. A test that calls Initialize or
// Release itself must leave the count balanced for TearDown.
class ZqapiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zq = LoadOurLibrary();
    ASSERT_NE(nullptr, zq) << "ZQAPI.dll with its seven exports";
    ASSERT_EQ(ZQ_OK, zq->Initialize());
  }
  void TearDown() override {
    // GoogleTest runs TearDown even after a fatal failure in SetUp, so zq may still be null here.
    if (zq) zq->Release();
  }

  // A failed ASSERT in a helper leaves only the helper; the test body goes on after Start and then
  // fails at its own calls.
  void Start(const std::vector<std::string>& options = {}) {
    ASSERT_NE(0, emulator.start(kPrinterFile, options)) << emulator.lastError();
  }

  int Open(unsigned long type) { return zq->OpenChannel(1, kPrinter, type); }

  // Sends the request for a preset in the envelope of the channel type.
  int Request(int handle, unsigned long type, int number) {
    // For preset 3 the command is the six bytes C, M, 02 00 01 03; the framed form puts 03 00 07
    // 00 in front. The return value is the code from ZQSend, so callers can test for refusals.
    BinaryData command = SlipMemory(number).RequestCommand();
    if (type == kFramed) WrapCommandFrame(command);
    return zq->Send(handle, command.GetData(), command.GetLength());
  }

  // One reply in two calls (the size, then the bytes), as the program fetches it.
  int Fetch(int handle, std::string& reply, int timeout = 5000) {
    // A null buffer with size 0 asks for the size and leaves the reply waiting. Any other result
    // ends the fetch with the caller's string unchanged: a negative code, or 0 for an empty reply,
    // which needs no second call.
    int size = 0;
    int r = zq->Receive(handle, nullptr, &size, timeout);
    if (r != ZQ_BUFFER_TOO_SMALL) return r;
    reply.assign(static_cast<std::size_t>(size), '\0');
    // The reply has already arrived, so time-out 0 is enough. Only a result of 0 or more may set
    // the length, since a negative code would turn into a huge size.
    r = zq->Receive(handle, &reply[0], &size, 0);
    if (r >= 0) reply.resize(static_cast<std::size_t>(r));
    return r;
  }

  // The preset record that a reply on a channel type carries, read by the program's parser.
  static SlipMemory Parse(const std::string& reply, unsigned long type) {
    BinaryData data(reply.data(), static_cast<int>(reply.size()));
    if (type == kFramed)
      StripFrameHeader(data);
    else
      StripLineHeader(data);
    // Built as preset 0 whatever was requested, so a test that finds 3 in byte 0 knows it came
    // from the reply.
    SlipMemory preset(0);
    preset.SetReply(data);
    return preset;
  }

  // Opens and closes a channel of its own, so tests can call it while they hold another one. It
  // uses EXPECT because ASSERT needs a function returning void; after a failure it goes on and
  // parses whatever it has.
  SlipMemory ReadPreset(int number, unsigned long type = kRaw) {
    int handle = Open(type);
    EXPECT_GE(handle, 0);
    EXPECT_EQ(ZQ_OK, Request(handle, type, number));
    std::string reply;
    EXPECT_GT(Fetch(handle, reply), 0);
    zq->CloseChannel(handle);
    return Parse(reply, type);
  }

  const Library* zq = nullptr;
  EmulatorProcess emulator;
};

TEST_F(ZqapiTest, ThePrinterClassReadsTheRecordTheEmulatorHolds) {
  Start();
  // On a thread of its own, as the preset loader runs: the scope's end releases the library.
  int status = 0, received = 0;
  std::string record;
  std::thread([&] {
    ChannelLibraryScope channelLibrary;
    // The class takes the name as UTF-8, whereas the direct library calls pass the double-byte
    // kPrinter.
    ZQPrinter printer(u8"Trellum テスト-A", 1);
    status = printer.QueryChannel(ChannelCommandRaw);
    // Returning early leaves received at 0 and record empty, so the checks after the join report
    // the failure. Those checks may read the captured locals without a lock because the thread has
    // ended.
    if (printer.Send(SlipMemory(3).RequestCommand(), ChannelCommandRaw) != ZQ_OK) return;
    BinaryData reply;
    received = printer.Receive(reply, 5000, ChannelCommandRaw);
    StripLineHeader(reply);
    SlipMemory preset(3);
    preset.SetReply(reply);
    record = Bytes(preset.GetRecord());
  }).join();
  EXPECT_EQ(1, status & 1);
  EXPECT_GT(received, 0);
  // The 29 bytes are the number 3, the ten-byte name padded with zeros to 20, the path 02 03 at
  // offset 21 with the high byte first, five zeros, and 1 at offset 28 for the current preset. The
  // length is given because the text contains zeros.
  const char expected[] = "\x03Slip \"A\" ;\0\0\0\0\0\0\0\0\0\0\x02\x03\0\0\0\0\0\x01";
  EXPECT_EQ(std::string(expected, 29), record);
}

TEST_F(ZqapiTest, ChannelListNegotiatesItsSize) {
  Start();
  int size = 0;
  ASSERT_EQ(ZQ_BUFFER_TOO_SMALL, zq->GetAvailableChannel(1, kPrinter, nullptr, &size));
  // Three channels at 8 bytes a record. The size counts bytes, while the successful call below
  // returns the number of records.
  ASSERT_EQ(24, size);

  unsigned char records[24];
  int small = 8;
  EXPECT_EQ(ZQ_BUFFER_TOO_SMALL, zq->GetAvailableChannel(1, kPrinter, records, &small));
  EXPECT_EQ(24, small);

  ASSERT_EQ(3, zq->GetAvailableChannel(1, kPrinter, records, &size));
  // Each record holds the type in four bytes, low byte first, then a two-byte value and two zero
  // bytes: 0x10010003 becomes 03 00 01 10. The records keep the order of the printer file.
  const unsigned char expected[24] = {0x03, 0x00, 0x01, 0x10, 0x01, 0x00, 0,    0,    0x03, 0x00, 0x00, 0x10,
                                      0x01, 0x00, 0,    0,    0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0,    0};
  EXPECT_EQ(0, std::memcmp(expected, records, sizeof expected));
}

TEST_F(ZqapiTest, PrinterNamesCompareAsTheSystemCompares) {
  Start();
  struct Case {
    const char* name;
    bool known;
  } cases[] = {
      {"Trellum テスト-A", true},
      {"TRELLUM テスト-a", true},
      {"Trellum テスト-A ", false},
      {"Trellum", false},
      {"", false},
  };
  for (const auto& c : cases) {
    int size = 0;
    int r = zq->GetAvailableChannel(1, c.name, nullptr, &size);
    // A known name with size 0 gets as far as asking for a buffer, so ZQ_BUFFER_TOO_SMALL is the
    // sign of a match here. The trailing space and the bare prefix must not match.
    EXPECT_EQ(c.known ? ZQ_BUFFER_TOO_SMALL : ZQ_UNKNOWN_PRINTER, r) << c.name;
  }
}

TEST_F(ZqapiTest, MappingFileLayouts) {
  Start();
  std::string port = std::to_string(emulator.port());
  // The accepted layouts show that section and key ignore case, spaces around key and value are
  // dropped, other sections are skipped, and the first of two equal keys wins. The rejected ports
  // are 99999, above the 65535 limit, and 12ab, which is not all digits.
  struct Case {
    std::string text;
    bool known;
  } cases[] = {
      {"[Printers]\nTrellum テスト-A=" + port + "\n", true},
      {"; comment\r\n[Other]\nTrellum テスト-A=1\r\n[printers]\r\n  trellum テスト-a = " + port + "  \r\n", true},
      {"[Printers]\nOther=1\nTrellum テスト-A=" + port + "\nTrellum テスト-A=1\n", true},
      {"Trellum テスト-A=" + port + "\n", false},  // outside the section
      {"[Printers]\nTrellum テスト-A=99999\n", false},
      {"[Printers]\nTrellum テスト-A=12ab\n", false},
  };
  std::string file = emulator.folder() + "\\custom.ini";
  SetEnvironmentVariableA("ZQAPI_INI", file.c_str());
  for (const auto& c : cases) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // lookup. Binary mode keeps the mixed line ends as written. The loop relies on the library
    // reading the file anew at each call.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
    int size = 0;
    EXPECT_EQ(c.known ? ZQ_BUFFER_TOO_SMALL : ZQ_UNKNOWN_PRINTER, zq->GetAvailableChannel(1, kPrinter, nullptr, &size))
        << c.text;
  }
  DeleteFileA(file.c_str());
  int size = 0;
  EXPECT_EQ(ZQ_UNKNOWN_PRINTER, zq->GetAvailableChannel(1, kPrinter, nullptr, &size)) << "no mapping file";
  // The variable belongs to the whole process, so it is pointed back at the emulator's mapping.
  SetEnvironmentVariableA("ZQAPI_INI", emulator.mappingFile().c_str());
}

TEST_F(ZqapiTest, RequestOnEachCommandChannelReadsTheRecord) {
  Start();
  for (unsigned long type : {kRaw, kFramed}) {
    SlipMemory preset = ReadPreset(3, type);
    ASSERT_EQ(29, preset.GetRecord().GetLength()) << type;
    EXPECT_EQ(3, preset.GetByte(0));
    EXPECT_EQ("Slip \"A\" ;", preset.GetName());
    EXPECT_EQ(0x0203, preset.GetWord(21));
    EXPECT_EQ(1, preset.GetByte(28)) << "the current preset";

    SlipMemory other = ReadPreset(0, type);
    EXPECT_EQ(u8"ソフト", other.GetName());
    EXPECT_EQ(0x0101, other.GetWord(21));
    // Byte 28 is 1 for the current preset, 2 for a defined one that is not current, and 0 for one
    // the printer does not define.
    EXPECT_EQ(2, other.GetByte(28));
  }
  EXPECT_EQ("12345678901234567890", ReadPreset(5).GetName()) << "a name of 20 bytes";
}

TEST_F(ZqapiTest, ReplyToRequestsSentTogetherComeInOrder) {
  Start({"--fault", "delay-ms=20"});
  int handle = Open(kRaw);
  ASSERT_GE(handle, 0);
  const int numbers[] = {5, 0, 3, 9};
  // All four requests are sent before the first fetch, so replies have to queue on the channel.
  // Byte 0 of each record tells which request it answers, even for the undefined preset 9.
  for (int n : numbers) ASSERT_EQ(ZQ_OK, Request(handle, kRaw, n));
  for (int n : numbers) {
    std::string reply;
    ASSERT_GT(Fetch(handle, reply), 0);
    SlipMemory preset = Parse(reply, kRaw);
    EXPECT_EQ(n, preset.GetByte(0));
    if (n == 9) {
      EXPECT_EQ(0, preset.GetByte(28)) << "a preset the printer does not define";
    }
  }
}

TEST_F(ZqapiTest, AReplyThatFitsIsTakenInOneCall) {
  Start();
  int handle = Open(kRaw);
  ASSERT_EQ(ZQ_OK, Request(handle, kRaw, 3));
  char buffer[512];
  int size = sizeof buffer;
  int r = zq->Receive(handle, buffer, &size, 5000);
  ASSERT_GT(r, 0);
  EXPECT_EQ(r, size);
  EXPECT_EQ(3, Parse(std::string(buffer, r), kRaw).GetByte(0));
  // Receive wrote the reply's length into size, so the full capacity is set again before the next
  // call.
  size = sizeof buffer;
  EXPECT_EQ(ZQ_NO_REPLY, zq->Receive(handle, buffer, &size, 0)) << "the reply was taken";
}

TEST_F(ZqapiTest, SilentPrinterGivesNoReply) {
  Start({"--fault", "silent"});
  int handle = Open(kRaw);
  // The send succeeds although no reply will come; silence shows only when receiving.
  ASSERT_EQ(ZQ_OK, Request(handle, kRaw, 3));
  std::string reply;
  EXPECT_EQ(ZQ_NO_REPLY, Fetch(handle, reply, 200));
  EXPECT_EQ(ZQ_NO_REPLY, Fetch(handle, reply, -1)) << "a negative time-out waits no longer than 0";
}

TEST_F(ZqapiTest, RepliesFromRequestKOnNeverCome) {
  Start({"--fault", "silent-from=2"});
  int handle = Open(kRaw);
  std::string reply;
  ASSERT_EQ(ZQ_OK, Request(handle, kRaw, 3));
  EXPECT_GT(Fetch(handle, reply), 0);
  ASSERT_EQ(ZQ_OK, Request(handle, kRaw, 3));
  EXPECT_EQ(ZQ_NO_REPLY, Fetch(handle, reply, 200));
}

TEST_F(ZqapiTest, DroppedConnectionFailsWithoutHanging) {
  Start({"--fault", "drop-at=2"});
  int handle = Open(kRaw);
  std::string reply;
  ASSERT_EQ(ZQ_OK, Request(handle, kRaw, 3));
  ASSERT_GT(Fetch(handle, reply), 0);
  // The loss already shows in the send, not just in the fetch. The tests accept any negative code
  // except ZQ_NO_REPLY, which callers may take as a reason to wait longer.
  EXPECT_LT(Request(handle, kRaw, 3), 0);
  EXPECT_LT(Fetch(handle, reply, 5000), 0);
  EXPECT_NE(ZQ_NO_REPLY, Fetch(handle, reply, 5000)) << "a lost connection is not a late reply";
}

TEST_F(ZqapiTest, RepliesWithoutARecord) {
  Start({"--fault", "no-cm-at=1", "--fault", "empty-at=2"});
  int handle = Open(kRaw);
  std::string reply;
  ASSERT_EQ(ZQ_OK, Request(handle, kRaw, 3));
  ASSERT_GT(Fetch(handle, reply), 0);
  // Fetch delivers the reply as sent; the missing record is noticed only by the parser, which then
  // leaves a record of one byte.
  EXPECT_EQ(std::string("OK\r\nNG ;\x0C"), reply);
  EXPECT_EQ(1, Parse(reply, kRaw).GetRecord().GetLength()) << "no \"CM:\": the record of a preset not loaded";

  ASSERT_EQ(ZQ_OK, Request(handle, kRaw, 3));
  int size = 0;
  EXPECT_EQ(0, zq->Receive(handle, nullptr, &size, 5000)) << "an empty reply fits any buffer";
  EXPECT_EQ(0, size);
}

TEST_F(ZqapiTest, RefusedSend) {
  Start({"--fault", "send-fail-at=1"});
  int handle = Open(kRaw);
  EXPECT_EQ(ZQ_REFUSED, Request(handle, kRaw, 3));
  // The same handle is used again, so a refusal must not put the channel into a failed state.
  EXPECT_EQ(ZQ_OK, Request(handle, kRaw, 3)) << "only request 1 fails";
}

TEST_F(ZqapiTest, RefusedOpenAndUnknownChannel) {
  Start({"--fault", "refuse-open=0x10010003"});
  EXPECT_EQ(ZQ_REFUSED, Open(kRaw));
  EXPECT_EQ(ZQ_REFUSED, Open(0x20)) << "a type the printer does not list";
  // The refusal concerns one channel type; another channel of the same printer still opens.
  int handle = Open(kFramed);
  EXPECT_GE(handle, 0);
  EXPECT_EQ(ZQ_OK, zq->CloseChannel(handle));
}

TEST_F(ZqapiTest, FailingChannelList) {
  Start({"--fault", "list-fails"});
  int size = 0;
  EXPECT_EQ(ZQ_REFUSED, zq->GetAvailableChannel(1, kPrinter, nullptr, &size));
}

TEST_F(ZqapiTest, SelectMakesAPresetCurrentAcrossRestarts) {
  Start();
  int handle = Open(kData);
  ASSERT_GE(handle, 0);
  BinaryData select = SlipMemory(5).SelectCommand();
  WrapRemoteMode(select);
  ASSERT_EQ(ZQ_OK, zq->Send(handle, select.GetData(), select.GetLength()));
  EXPECT_EQ(Bytes(select), emulator.readLog(kData)) << "the byte log holds the send once ZQSend returned";

  EXPECT_EQ(1, ReadPreset(5).GetByte(28));
  EXPECT_EQ(2, ReadPreset(3).GetByte(28)) << "the preset that was current";

  emulator.stop();
  // The same printer text is passed again and still says that preset 3 is current, so finding 5
  // current shows that the stored selection outweighs it.
  Start();
  EXPECT_EQ(1, ReadPreset(5).GetByte(28)) << "kept across a restart";
  EXPECT_EQ(2, ReadPreset(3).GetByte(28));

  // A select of 0 returns the printer to its plain state: no stored preset stays current.
  handle = Open(kData);
  ASSERT_GE(handle, 0);
  BinaryData plain = SlipMemory(0).SelectCommand();
  WrapRemoteMode(plain);
  ASSERT_EQ(ZQ_OK, zq->Send(handle, plain.GetData(), plain.GetLength()));
  EXPECT_EQ(2, ReadPreset(5).GetByte(28));
  EXPECT_EQ(2, ReadPreset(0).GetByte(28));
}

TEST_F(ZqapiTest, SelectOutsideTheRemoteModeEnvelopeIsIgnored) {
  Start();
  int handle = Open(kData);
  BinaryData bare = SlipMemory(0).SelectCommand();
  // The send is accepted and simply has no effect. Had the select of 0 worked, preset 3 would
  // report 2 instead of 1.
  ASSERT_EQ(ZQ_OK, zq->Send(handle, bare.GetData(), bare.GetLength()));
  EXPECT_EQ(1, ReadPreset(3).GetByte(28));
}

TEST_F(ZqapiTest, ByteLogHoldsEveryByteSentPerChannel) {
  Start();
  int raw = Open(kRaw), framed = Open(kFramed);
  ASSERT_EQ(ZQ_OK, Request(raw, kRaw, 3));
  ASSERT_EQ(ZQ_OK, Request(framed, kFramed, 3));
  ASSERT_EQ(ZQ_OK, Request(raw, kRaw, 5));
  // The literals are split because C is a hex digit: \x03 directly followed by CM would be read as
  // the escape \x03C. The explicit 12, two commands of six bytes, keeps the embedded zeros.
  EXPECT_EQ(std::string("CM\x02\x00\x01\x03"
                        "CM\x02\x00\x01\x05",
                        12),
            emulator.readLog(kRaw));
  EXPECT_EQ(std::string("\x03\x00\x07\x00"
                        "CM\x02\x00\x01\x03",
                        10),
            emulator.readLog(kFramed));
  EXPECT_EQ("", emulator.readLog(kData));
}

TEST_F(ZqapiTest, MisuseGivesNegativeCodes) {
  Start();
  int size = 0;
  char byte = 0;
  EXPECT_EQ(ZQ_INVALID_ARGUMENT, zq->GetAvailableChannel(2, kPrinter, nullptr, &size)) << "nameKind 2";
  EXPECT_EQ(ZQ_INVALID_ARGUMENT, zq->GetAvailableChannel(1, nullptr, nullptr, &size));
  EXPECT_EQ(ZQ_INVALID_ARGUMENT, zq->GetAvailableChannel(1, kPrinter, nullptr, nullptr));
  size = 8;
  // A null buffer is accepted only together with size 0, the size query; a nonzero size promises a
  // buffer.
  EXPECT_EQ(ZQ_INVALID_ARGUMENT, zq->GetAvailableChannel(1, kPrinter, nullptr, &size)) << "a size without a buffer";
  EXPECT_EQ(ZQ_INVALID_HANDLE, zq->Send(12345, &byte, 1));
  int handle = Open(kRaw);
  ASSERT_GE(handle, 0);
  EXPECT_EQ(ZQ_INVALID_ARGUMENT, zq->Send(handle, &byte, -1));
  EXPECT_EQ(ZQ_INVALID_ARGUMENT, zq->Send(handle, nullptr, 1));
  size = -1;
  EXPECT_EQ(ZQ_INVALID_ARGUMENT, zq->Receive(handle, &byte, &size, 0));
  EXPECT_EQ(ZQ_OK, zq->CloseChannel(handle));
  EXPECT_EQ(ZQ_INVALID_HANDLE, zq->CloseChannel(handle)) << "closed twice";
  size = 0;
  EXPECT_EQ(ZQ_INVALID_HANDLE, zq->Receive(handle, nullptr, &size, 0));
}

TEST_F(ZqapiTest, TheLastReleaseClosesEveryChannel) {
  Start();
  // Initialisations are counted: SetUp made one, this makes two, and the two releases below bring
  // the count to zero.
  ASSERT_EQ(ZQ_OK, zq->Initialize());  // a second thread's initialisation
  int handle = Open(kRaw);
  ASSERT_EQ(ZQ_OK, zq->Release());
  EXPECT_EQ(ZQ_OK, Request(handle, kRaw, 3)) << "one initialisation is still in effect";
  ASSERT_EQ(ZQ_OK, zq->Release());
  int size = 0;
  EXPECT_EQ(ZQ_NOT_INITIALIZED, zq->GetAvailableChannel(1, kPrinter, nullptr, &size));
  // Brings the count back to one for TearDown. The old handle stays invalid, since a new
  // initialisation does not revive channels closed by the last release.
  ASSERT_EQ(ZQ_OK, zq->Initialize());
  EXPECT_EQ(ZQ_INVALID_HANDLE, Request(handle, kRaw, 3));
}

TEST_F(ZqapiTest, ThreadsWorkOnTheirOwnChannelsAtOnce) {
  Start();
  auto work = [&](int number, int& good) {
    zq->Initialize();
    int handle = Open(kRaw);
    for (int i = 0; i < 20; ++i) {
      std::string reply;
      // Comparing the number catches a reply that reached the other thread's channel. Each thread
      // counts in its own variable, so no lock is needed, and a failed open just leaves the count
      // below 20.
      if (Request(handle, kRaw, number) == ZQ_OK && Fetch(handle, reply) > 0 && Parse(reply, kRaw).GetByte(0) == number)
        ++good;
    }
    zq->CloseChannel(handle);
    zq->Release();
  };
  int good0 = 0, good3 = 0;
  std::thread first(work, 0, std::ref(good0)), second(work, 3, std::ref(good3));
  first.join();
  second.join();
  EXPECT_EQ(20, good0);
  EXPECT_EQ(20, good3);
}

TEST_F(ZqapiTest, StoppedPrinterFailsAtOnce) {
  Start();
  int handle = Open(kRaw);
  ASSERT_GE(handle, 0);
  emulator.stop();
  int size = 0;
  EXPECT_EQ(ZQ_CONNECTION_FAILED, zq->GetAvailableChannel(1, kPrinter, nullptr, &size));
  EXPECT_EQ(ZQ_CONNECTION_FAILED, Open(kRaw));
  // The handle was opened before the stop, so only a negative code is required, not a particular
  // one.
  EXPECT_LT(Request(handle, kRaw, 3), 0);
}

// A peer that answers the library's first frame with the bytes given, then with garbage.
class FakePrinter {
 public:
  // Port 0 lets the system choose a free port, which Port() then reports for the mapping file. The
  // thread starts in the constructor's body, when all members it uses are initialised.
  explicit FakePrinter(std::string firstAnswer) : listener_(Socket::Listen(0)), answer_(std::move(firstAnswer)) {
    thread_ = std::thread([this] { Serve(); });
  }
  ~FakePrinter() {
    // The flag must be set before the join, or Serve would loop forever; the join must finish
    // before the members are destroyed, because the thread uses them. The short time-outs in Serve
    // let it notice the flag.
    stop_ = true;
    thread_.join();
  }
  int Port() const { return listener_.LocalPort(); }

 private:
  void Serve() {
    while (!stop_) {
      Socket connection = listener_.Accept(20);
      if (!connection.IsValid()) continue;
      char chunk[256];
      if (connection.Receive(chunk, sizeof chunk, 2000) <= 0) continue;
      connection.SendAll(answer_, 2000);
      // Garbage for anything that follows; then hold the connection until the library gives up.
      while (!stop_) {
        int n = connection.Receive(chunk, sizeof chunk, 20);
        // Only a closed or failed connection ends the exchange; a receive that merely timed out
        // goes round again and rechecks stop_.
        if (n == Socket::kClosed || n == Socket::kFailed) break;
        if (n > 0) connection.SendAll("?garbage", 2000);
      }
    }
  }
  Socket listener_;
  std::string answer_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST_F(ZqapiTest, MalformedFramesFail) {
  // The fake printer opens sockets in the test program itself, so they are started here before the
  // first Listen.
  ASSERT_TRUE(Socket::StartUp());
  std::string file;
  auto mapTo = [&](int port) {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    // The process id keeps test programs running at the same time from overwriting each other's
    // file.
    file = std::string(temp) + "zqapi-fake-" + std::to_string(GetCurrentProcessId()) + ".ini";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "[Printers]\nFake=" << port << "\n";
    SetEnvironmentVariableA("ZQAPI_INI", file.c_str());
  };
  {
    FakePrinter fake("?garbage");
    mapTo(fake.Port());
    int size = 0;
    EXPECT_EQ(ZQ_MALFORMED, zq->GetAvailableChannel(1, "Fake", nullptr, &size));
  }
  {
    // A list frame whose four-byte length, low byte first, says 5 and matches its contents. It
    // still fails because 5 is not a multiple of the 8-byte record.
    FakePrinter fake(std::string("L\x05\x00\x00\x00", 5) + "12345");
    mapTo(fake.Port());
    int size = 0;
    EXPECT_EQ(ZQ_MALFORMED, zq->GetAvailableChannel(1, "Fake", nullptr, &size)) << "not whole records";
  }
  {
    // The open gets a proper answer, so a handle exists; the send then meets the garbage. Receive
    // must report the same failure instead of waiting for a reply.
    FakePrinter fake(WireFrame{WireFrame::Open, ""}.Encode());
    mapTo(fake.Port());
    int handle = zq->OpenChannel(1, "Fake", kRaw);
    ASSERT_GE(handle, 0);
    char byte = 'x';
    EXPECT_EQ(ZQ_MALFORMED, zq->Send(handle, &byte, 1));
    int size = 0;
    EXPECT_EQ(ZQ_MALFORMED, zq->Receive(handle, nullptr, &size, 1000)) << "the channel stays failed";
  }
  SetEnvironmentVariableA("ZQAPI_INI", nullptr);
  DeleteFileA(file.c_str());
}

}  // namespace
