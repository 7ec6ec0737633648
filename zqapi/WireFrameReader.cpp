// WireFrameReader: frame boundaries and the checks that make a stream malformed.
#include "zqapi/WireFrameReader.h"

WireFrameReader::Status WireFrameReader::Next(WireFrame& frame) {
  if (malformed_) return Status::Malformed;
  if (buffer_.empty()) return Status::NeedMore;
  // Checked before the header is complete, so a wrong first byte is reported at once.
  if (!WireFrame::IsKnownKind(buffer_[0])) {
    malformed_ = true;
    return Status::Malformed;
  }
  if (buffer_.size() < WireFrame::kHeaderSize) return Status::NeedMore;
  std::size_t length = WireFrame::ReadUint32(buffer_, 1);
  if (length > WireFrame::kMaxPayload) {
    malformed_ = true;
    return Status::Malformed;
  }
  // Nothing has been consumed yet, so the next call reads the same header again.
  if (buffer_.size() < WireFrame::kHeaderSize + length) return Status::NeedMore;
  frame.kind = buffer_[0];
  frame.payload = buffer_.substr(WireFrame::kHeaderSize, length);
  // Bytes of a following frame stay for the next call: a 3-byte payload removes 8.
  buffer_.erase(0, WireFrame::kHeaderSize + length);
  return Status::Frame;
}
