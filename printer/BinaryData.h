// BinaryData: the byte string of all printer traffic, and the reader of the command notation.
#pragma once
#include <memory>
#include <string>

// An exact-size owned block of bytes with value semantics. Every change of length allocates a
// block of the new size; the strings are commands and replies of a few dozen bytes.
//
// Counts and starts below 0 never come from the system's callers; they are taken as 0 so that a
// slip can never reach past the block.
class BinaryData {
public:
  using BYTE = unsigned char;

  BinaryData() = default;
  // count bytes, all 0.
  explicit BinaryData(int count);
  // count bytes, each equal to fill: the fill value comes first.
  BinaryData(BYTE fill, int count);
  // A copy of count bytes taken from bytes.
  BinaryData(const void* bytes, int count);
  // The bytes that a text in the command notation describes: hexadecimal digit pairs and
  // double-quoted runs, e.g. "\"CN\"020000" gives 43 4E 02 00 00. Every text is accepted.
  explicit BinaryData(const std::string& notation);

  BinaryData(const BinaryData& other);
  BinaryData(BinaryData&& other) noexcept;
  BinaryData& operator=(const BinaryData& other);
  BinaryData& operator=(BinaryData&& other) noexcept;
  ~BinaryData() = default;

  int GetLength() const { return m_nLength; }
  // The bytes, writable (callers receive into them); null when the string is empty.
  BYTE* GetData() { return m_pData.get(); }
  const BYTE* GetData() const { return m_pData.get(); }

  // Resizes to n bytes keeping the first min(old, n); bytes added at the end are 0.
  void SetLength(int n);

  BinaryData operator+(const BinaryData& tail) const;
  BinaryData& operator+=(const BinaryData& tail);
  BinaryData& operator+=(BYTE b);

  bool operator==(const BinaryData& other) const;
  bool operator!=(const BinaryData& other) const { return !(*this == other); }

  // Lowest position of pattern in this string, or -1. An empty pattern is found at 0.
  int Find(const BinaryData& pattern) const;

  // A copy of count bytes from start. A start at or past the end (or below 0) is taken as 0;
  // a negative count or one past the end means "to the end".
  BinaryData Mid(int start, int count = -1) const;

  // '0'..'9', 'A'..'F', 'a'..'f' give their value; every other byte gives 0.
  static int HexDigitValue(char c);

private:
  // Replaces the block by one of n bytes holding the first min(old, n) bytes, the rest 0.
  void Reallocate(int n);

  int m_nLength = 0;
  std::unique_ptr<BYTE[]> m_pData;
};
