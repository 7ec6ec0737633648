// ZQPrinter: one printer reached through the channel library, and its channels.
#include "printer/ZQPrinter.h"

#include "printer/ChannelLibrary.h"
#include "printer/ChannelLibraryScope.h"
#include "printer/ChannelTypes.h"

ZQPrinter::ZQPrinter(const char* printerName, int nameKind)
    : printerName(printerName ? printerName : ""),
      nameKind(nameKind),
      libraryInUse(ChannelLibraryScope::InitializeForThisThread()) {}

ZQPrinter::~ZQPrinter() {
  if (!channelHandles) return;
  for (int i = 0; i < channelCount; ++i) {
    if (channelHandles[i] != -1) ChannelLibrary::Get().CloseChannel(channelHandles[i]);
  }
}

WORD ZQPrinter::QueryChannel(DWORD typeCode) {
  const int index = FindChannel(typeCode);
  return index < 0 ? 0 : channelList[index].status;
}

int ZQPrinter::Send(const BinaryData& data, DWORD typeCode) {
  const int handle = GetChannelHandle(typeCode);
  if (handle == -1) return ResultNoChannel;
  return ChannelLibrary::Get().Send(handle, data.GetData(), data.GetLength());
}

int ZQPrinter::Receive(BinaryData& buffer, int timeout, DWORD typeCode) {
  const int handle = GetChannelHandle(typeCode);
  if (handle == -1) return ResultNoChannel;
  const ChannelLibrary& library = ChannelLibrary::Get();
  int size = buffer.GetLength();
  int result = library.Receive(handle, buffer.GetData(), &size, timeout);
  if (result == ResultBufferTooSmall) {
    // The reply is waiting in the library; fetch it with a buffer of the size it reported.
    if (size < 0 || size > MaxReplySize) {
      result = ResultBadReplySize;
    } else {
      buffer.SetLength(size);
      result = library.Receive(handle, buffer.GetData(), &size, 0);
    }
  }
  // A library that claims more bytes than the buffer holds has not delivered them.
  if (result > buffer.GetLength()) result = ResultBadReplySize;
  buffer.SetLength(result >= 0 ? result : 0);
  return result;
}

void ZQPrinter::LoadChannels() {
  // Every other call needs a channel from the list: without the library, nothing is called.
  if (!libraryInUse) return;
  const ChannelLibrary& library = ChannelLibrary::Get();
  int size = 0;
  // A printer that reports success at once, or a failure, has no list.
  if (library.GetAvailableChannel(nameKind, printerName.c_str(), nullptr, &size) != ResultBufferTooSmall) return;
  if (size < 0 || size > MaxReplySize) return;
  // Whole records only. The library is told the size of the array it gets, never more, so that
  // a size that is not a whole number of records cannot make it write past the array.
  const int records = size / static_cast<int>(sizeof(ChannelRecord));
  if (records == 0) return;
  std::unique_ptr<ChannelRecord[]> list(new ChannelRecord[records]());
  size = records * static_cast<int>(sizeof(ChannelRecord));
  const int result = library.GetAvailableChannel(nameKind, printerName.c_str(), list.get(), &size);
  if (result < 0) return;
  channelList = std::move(list);
  // A count above what the array holds is a fault of the library: only the array is read.
  channelCount = result < records ? result : records;
}

int ZQPrinter::FindChannel(DWORD typeCode) {
  if (typeCode == 0) return -1;
  if (!channelList) LoadChannels();
  for (int i = 0; i < channelCount; ++i) {
    if (channelList[i].typeCode == typeCode) return i;
  }
  return -1;
}

int ZQPrinter::GetChannelHandle(DWORD typeCode) {
  const int index = FindChannel(typeCode);
  if (index < 0) return -1;
  if (!channelHandles) {
    channelHandles.reset(new int[channelCount]);
    for (int i = 0; i < channelCount; ++i) channelHandles[i] = -1;
  }
  if (channelHandles[index] == -1) {
    // A failed open is not remembered: the next send or receive tries again.
    const int handle = ChannelLibrary::Get().OpenChannel(nameKind, printerName.c_str(), typeCode);
    channelHandles[index] = handle >= 0 ? handle : -1;
  }
  return channelHandles[index];
}
