// BinaryData: exact-size byte strings and the command notation reader.
#include "printer/BinaryData.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace {

constexpr unsigned char kQuote = 0x22;
// Outside quotes every byte from here upward is a digit; those below separate.
constexpr unsigned char kFirstDigitByte = 0x30;

int NotNegative(int n) { return n < 0 ? 0 : n; }

// Lengths are ints; a sum that no int can hold could never be allocated either.
int SumLength(int a, int b) {
  long long sum = static_cast<long long>(a) + b;
  if (sum > INT_MAX) throw std::bad_alloc();
  return static_cast<int>(sum);
}

}  // namespace

BinaryData::BinaryData(int count) { Reallocate(NotNegative(count)); }

BinaryData::BinaryData(BYTE fill, int count) {
  Reallocate(NotNegative(count));
  if (m_nLength > 0) std::memset(m_pData.get(), fill, m_nLength);
}

BinaryData::BinaryData(const void* bytes, int count) {
  Reallocate(bytes ? NotNegative(count) : 0);
  if (m_nLength > 0) std::memcpy(m_pData.get(), bytes, m_nLength);
}

BinaryData::BinaryData(const std::string& notation) {
  enum class State { Between, HalfByte, Quoted };
  // The result is never longer than the text: every byte appended consumes at least one.
  std::unique_ptr<BYTE[]> work(new BYTE[notation.size() + 1]);
  size_t out = 0;
  State state = State::Between;
  const size_t size = notation.size();
  for (size_t i = 0; i < size; ++i) {
    const BYTE c = static_cast<BYTE>(notation[i]);
    switch (state) {
      case State::Between:
      case State::HalfByte:
        if (c == kQuote) {
          state = State::Quoted;
        } else if (c < kFirstDigitByte) {
          state = State::Between;
        } else if (state == State::Between) {
          work[out++] = static_cast<BYTE>(HexDigitValue(notation[i]));
          state = State::HalfByte;
        } else {
          work[out - 1] = static_cast<BYTE>(work[out - 1] * 16 + HexDigitValue(notation[i]));
          state = State::Between;
        }
        break;
      case State::Quoted:
        if (c != kQuote) {
          work[out++] = c;
        } else if (i + 1 < size && static_cast<BYTE>(notation[i + 1]) == kQuote) {
          work[out++] = kQuote;
          ++i;
        } else {
          state = State::Between;
        }
        break;
    }
  }
  if (out > static_cast<size_t>(INT_MAX)) throw std::bad_alloc();
  Reallocate(static_cast<int>(out));
  if (out > 0) std::memcpy(m_pData.get(), work.get(), out);
}

BinaryData::BinaryData(const BinaryData& other) : BinaryData(other.GetData(), other.m_nLength) {}

BinaryData::BinaryData(BinaryData&& other) noexcept : m_nLength(other.m_nLength), m_pData(std::move(other.m_pData)) {
  other.m_nLength = 0;
}

BinaryData& BinaryData::operator=(const BinaryData& other) {
  if (this != &other) *this = BinaryData(other);
  return *this;
}

BinaryData& BinaryData::operator=(BinaryData&& other) noexcept {
  if (this != &other) {
    m_pData = std::move(other.m_pData);
    m_nLength = other.m_nLength;
    other.m_nLength = 0;
  }
  return *this;
}

void BinaryData::SetLength(int n) { Reallocate(NotNegative(n)); }

void BinaryData::Reallocate(int n) {
  std::unique_ptr<BYTE[]> block;
  if (n > 0) {
    block.reset(new BYTE[n]());
    const int kept = n < m_nLength ? n : m_nLength;
    if (kept > 0) std::memcpy(block.get(), m_pData.get(), kept);
  }
  m_pData = std::move(block);
  m_nLength = n;
}

BinaryData BinaryData::operator+(const BinaryData& tail) const {
  BinaryData sum(*this);
  sum += tail;
  return sum;
}

BinaryData& BinaryData::operator+=(const BinaryData& tail) {
  const int oldLength = m_nLength;
  const int tailLength = tail.m_nLength;
  if (tailLength == 0) return *this;
  // tail may be this very object: its bytes are then read from the front of the new block,
  // where Reallocate has copied them, so they are read after it.
  Reallocate(SumLength(oldLength, tailLength));
  std::memcpy(m_pData.get() + oldLength, tail.m_pData.get(), tailLength);
  return *this;
}

BinaryData& BinaryData::operator+=(BYTE b) {
  const int oldLength = m_nLength;
  Reallocate(SumLength(oldLength, 1));
  m_pData[oldLength] = b;
  return *this;
}

bool BinaryData::operator==(const BinaryData& other) const {
  if (m_nLength != other.m_nLength) return false;
  return m_nLength == 0 || std::memcmp(m_pData.get(), other.m_pData.get(), m_nLength) == 0;
}

int BinaryData::Find(const BinaryData& pattern) const {
  if (pattern.m_nLength == 0) return 0;
  if (pattern.m_nLength > m_nLength) return -1;
  // In place: a reply of a few kilobytes is searched at every position.
  const BYTE* begin = m_pData.get();
  const BYTE* end = begin + m_nLength;
  const BYTE* found = std::search(begin, end, pattern.m_pData.get(), pattern.m_pData.get() + pattern.m_nLength);
  return found == end ? -1 : static_cast<int>(found - begin);
}

BinaryData BinaryData::Mid(int start, int count) const {
  if (start < 0 || start >= m_nLength) start = 0;
  const int available = m_nLength - start;
  if (count < 0 || count > available) count = available;
  return BinaryData(m_pData.get() + start, count);
}

int BinaryData::HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}
