// ZQPrinter: one printer reached through the channel library, and its channels.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "printer/BinaryData.h"

namespace platform {
class TraceLog;
}

// Fetches the printer's channel list when first asked, opens a channel the first time something
// is sent or received on it, moves bytes through it as they are given, and closes every channel
// it opened when destroyed. Created, used and destroyed by one thread.
class ZQPrinter {
 public:
  // Receive's result for a reply whose reported size is negative, above MaxReplySize, or larger
  // than the buffer that was given for it: the reply is not taken.
  static constexpr int ResultBadReplySize = -20;
  // No printer reply or channel list comes near this; a larger size is a fault of the library.
  static constexpr int MaxReplySize = 1024 * 1024;

  // Initialises the library for the calling thread on its first ZQPrinter within the thread's
  // ChannelLibraryScope; calls nothing else. On a thread without a scope the printer calls
  // nothing at all and finds no channels. The name is UTF-8; the library gets it in the system
  // code page, and a name that has no exact form there finds no channels (the library is not
  // asked). With a trace, every library call is written to it
  // with its arguments, result and bytes.
  ZQPrinter(const char* printerName, int nameKind, platform::TraceLog* trace = nullptr);
  // Closes every channel this object opened, in list order.
  ~ZQPrinter();

  ZQPrinter(const ZQPrinter&) = delete;
  ZQPrinter& operator=(const ZQPrinter&) = delete;

  // The status word of the first channel of that type code (bit 0: available); 0 when there is
  // none, or no channel list could be fetched.
  WORD QueryChannel(DWORD typeCode);
  // True when the first channel of that type code is there and its status says it is available.
  bool IsChannelAvailable(DWORD typeCode);
  // Opens the channel of that type code now, as a first send or receive would: false when there
  // is none or it does not open.
  bool OpenChannel(DWORD typeCode);
  // Sends the bytes on the channel of that type code: the library's result, or ResultNoChannel.
  int Send(const BinaryData& data, DWORD typeCode);
  // Receives one reply into buffer, waiting up to timeout ms: its length, ResultNoChannel
  // (buffer unchanged), or another negative code (buffer emptied).
  int Receive(BinaryData& buffer, int timeout, DWORD typeCode);

 private:
  // One entry of the library's channel list, as the library writes it.
  struct ChannelRecord {
    std::uint32_t typeCode;
    std::uint16_t status;
    std::uint16_t unused;
  };
  static_assert(sizeof(ChannelRecord) == 8, "the library's records are 8 bytes");

  void LoadChannels();
  int FindChannel(DWORD typeCode);
  int GetChannelHandle(DWORD typeCode);

  void Trace(const std::string& text) const;

  std::string m_strPrinter;      // UTF-8, as the trace shows it
  std::string m_strLibraryName;  // in the system code page, as the library takes it
  bool m_bNameFits = false;      // the name has a form in the system code page
  int m_nNameKind;
  platform::TraceLog* m_pTrace;                     // not owned; null: no trace
  bool m_bLibraryInUse;                             // the thread has a ChannelLibraryScope: the library may be called
  std::unique_ptr<ChannelRecord[]> m_pChannelList;  // null until fetched
  int m_nChannelCount = 0;
  std::unique_ptr<int[]> m_pChannelHandles;  // m_nChannelCount entries, -1 = not open; null until the first open
};
