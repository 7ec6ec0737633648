// WireFrameReader: cuts the byte stream of a connection into frames.
#pragma once
#include <string>

#include "zqapi/WireFrame.h"

// Bytes go in as they arrive; whole frames come out in order. A malformed stream (an unknown
// kind or a payload over the limit) stays malformed: the connection is of no further use.
class WireFrameReader {
 public:
  enum class Status { Frame, NeedMore, Malformed };

  void Append(const char* bytes, std::size_t count) { buffer_.append(bytes, count); }
  // Takes the next whole frame out of the bytes received so far.
  Status Next(WireFrame& frame);

 private:
  std::string buffer_;
  bool malformed_ = false;
};
