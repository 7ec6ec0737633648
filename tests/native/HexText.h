// Byte strings as "43 4E 02" text: readable in failure messages, and compared as text.
#pragma once
#include <cstdio>
#include <string>

#include "printer/BinaryData.h"

inline std::string Hex(const BinaryData& data) {
  std::string text;
  char byte[4];
  for (int i = 0; i < data.GetLength(); ++i) {
    std::snprintf(byte, sizeof byte, i ? " %02X" : "%02X", data.GetData()[i]);
    text += byte;
  }
  return text;
}
