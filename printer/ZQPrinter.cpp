// ZQPrinter: one printer reached through the channel library, and its channels.
#include "printer/ZQPrinter.h"

#include "platform/TraceLog.h"
#include "platform/Unicode.h"
#include "printer/ChannelLibrary.h"
#include "printer/ChannelLibraryScope.h"
#include "printer/ChannelTypes.h"

namespace {

constexpr WORD kChannelAvailable = 0x0001;  // bit 0 of a channel's status word

std::string Hex(unsigned long value) {
  char text[16];
  wsprintfA(text, "0x%08lX", value);
  return text;
}

}  // namespace

ZQPrinter::ZQPrinter(const char* printerName, int nameKind, platform::TraceLog* trace)
    : m_strPrinter(printerName ? printerName : ""),
      m_nNameKind(nameKind),
      m_pTrace(trace),
      m_bLibraryInUse(ChannelLibraryScope::InitializeForThisThread(trace)) {
  // The library takes the name in the system code page. A name that has no exact form there is
  // never handed over: a best-fit form could name another printer.
  if (std::optional<std::string> name = platform::ToSystemCodePage(m_strPrinter)) {
    m_strLibraryName = *name;
    m_bNameFits = true;
  }
}

ZQPrinter::~ZQPrinter() {
  if (!m_pChannelHandles) return;
  for (int i = 0; i < m_nChannelCount; ++i) {
    if (m_pChannelHandles[i] == -1) continue;
    const int result = ChannelLibrary::Get().CloseChannel(m_pChannelHandles[i]);
    Trace("ZQCloseChannel(" + std::to_string(m_pChannelHandles[i]) + ") = " + std::to_string(result));
  }
}

void ZQPrinter::Trace(const std::string& text) const {
  if (m_pTrace) m_pTrace->Write(text);
}

WORD ZQPrinter::QueryChannel(DWORD typeCode) {
  const int index = FindChannel(typeCode);
  return index < 0 ? 0 : m_pChannelList[index].status;
}

bool ZQPrinter::IsChannelAvailable(DWORD typeCode) { return (QueryChannel(typeCode) & kChannelAvailable) != 0; }

bool ZQPrinter::OpenChannel(DWORD typeCode) { return GetChannelHandle(typeCode) != -1; }

int ZQPrinter::Send(const BinaryData& data, DWORD typeCode) {
  const int handle = GetChannelHandle(typeCode);
  if (handle == -1) return ResultNoChannel;
  const int result = ChannelLibrary::Get().Send(handle, data.GetData(), data.GetLength());
  if (m_pTrace) {
    m_pTrace->WriteBytes("ZQSend(" + std::to_string(handle) + ", " + std::to_string(data.GetLength()) +
                             ") = " + std::to_string(result) + ", sent",
                         data.GetData(), static_cast<size_t>(data.GetLength()));
  }
  return result;
}

int ZQPrinter::Receive(BinaryData& buffer, int timeout, DWORD typeCode) {
  const int handle = GetChannelHandle(typeCode);
  if (handle == -1) return ResultNoChannel;
  const ChannelLibrary& library = ChannelLibrary::Get();
  int size = buffer.GetLength();
  const int given = size;
  int result = library.Receive(handle, buffer.GetData(), &size, timeout);
  Trace("ZQReceive(" + std::to_string(handle) + ", " + std::to_string(given) + " bytes, " + std::to_string(timeout) +
        " ms) = " + std::to_string(result) + ", size " + std::to_string(size));
  if (result == ResultBufferTooSmall) {
    // The reply is waiting in the library; fetch it with a buffer of the size it reported.
    if (size < 0 || size > MaxReplySize) {
      result = ResultBadReplySize;
    } else {
      buffer.SetLength(size);
      const int asked = size;
      result = library.Receive(handle, buffer.GetData(), &size, 0);
      Trace("ZQReceive(" + std::to_string(handle) + ", " + std::to_string(asked) +
            " bytes, 0 ms) = " + std::to_string(result) + ", size " + std::to_string(size));
    }
  }
  // A library that claims more bytes than the buffer holds has not delivered them.
  if (result > buffer.GetLength()) result = ResultBadReplySize;
  buffer.SetLength(result >= 0 ? result : 0);
  if (m_pTrace && result >= 0)
    m_pTrace->WriteBytes("received", buffer.GetData(), static_cast<size_t>(buffer.GetLength()));
  return result;
}

void ZQPrinter::LoadChannels() {
  // Every other call needs a channel from the list: without the library, nothing is called.
  if (!m_bLibraryInUse) return;
  if (!m_bNameFits) {
    Trace("printer \"" + m_strPrinter + "\" has no form in the system code page " +
          std::to_string(platform::SystemCodePage()) + ": the channel library is not called");
    return;
  }
  const ChannelLibrary& library = ChannelLibrary::Get();
  int size = 0;
  const int asked = library.GetAvailableChannel(m_nNameKind, m_strLibraryName.c_str(), nullptr, &size);
  Trace("ZQGetAvailableChannel(" + std::to_string(m_nNameKind) + ", \"" + m_strPrinter +
        "\", null, 0) = " + std::to_string(asked) + ", size " + std::to_string(size));
  // A printer that reports success at once, or a failure, has no list.
  if (asked != ResultBufferTooSmall) return;
  if (size < 0 || size > MaxReplySize) return;
  // Whole records only. The library is told the size of the array it gets, never more, so that
  // a size that is not a whole number of records cannot make it write past the array.
  const int records = size / static_cast<int>(sizeof(ChannelRecord));
  if (records == 0) return;
  std::unique_ptr<ChannelRecord[]> list(new ChannelRecord[records]());
  size = records * static_cast<int>(sizeof(ChannelRecord));
  const int given = size;
  const int result = library.GetAvailableChannel(m_nNameKind, m_strLibraryName.c_str(), list.get(), &size);
  if (m_pTrace) {
    std::string text = "ZQGetAvailableChannel(" + std::to_string(m_nNameKind) + ", \"" + m_strPrinter + "\", " +
                       std::to_string(given) + " bytes) = " + std::to_string(result);
    for (int i = 0; result > 0 && i < result && i < records; ++i) {
      text += i == 0 ? ": " : ", ";
      text += Hex(list[i].typeCode) + " status " + std::to_string(list[i].status);
    }
    Trace(text);
  }
  if (result < 0) return;
  m_pChannelList = std::move(list);
  // A count above what the array holds is a fault of the library: only the array is read.
  m_nChannelCount = result < records ? result : records;
}

int ZQPrinter::FindChannel(DWORD typeCode) {
  if (typeCode == 0) return -1;
  if (!m_pChannelList) LoadChannels();
  for (int i = 0; i < m_nChannelCount; ++i) {
    if (m_pChannelList[i].typeCode == typeCode) return i;
  }
  return -1;
}

int ZQPrinter::GetChannelHandle(DWORD typeCode) {
  const int index = FindChannel(typeCode);
  if (index < 0) return -1;
  if (!m_pChannelHandles) {
    m_pChannelHandles.reset(new int[m_nChannelCount]);
    for (int i = 0; i < m_nChannelCount; ++i) m_pChannelHandles[i] = -1;
  }
  if (m_pChannelHandles[index] == -1) {
    // A failed open is not remembered: the next send or receive tries again.
    const int handle = ChannelLibrary::Get().OpenChannel(m_nNameKind, m_strLibraryName.c_str(), typeCode);
    Trace("ZQOpenChannel(" + std::to_string(m_nNameKind) + ", \"" + m_strPrinter + "\", " + Hex(typeCode) +
          ") = " + std::to_string(handle));
    m_pChannelHandles[index] = handle >= 0 ? handle : -1;
  }
  return m_pChannelHandles[index];
}
