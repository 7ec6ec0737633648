// Multibyte text rules of code page 932.
#include "platform/Mbcs.h"

namespace mbcs {

// Walks byte strings one character at a time under a lead-byte rule, so that a trail byte is not
// mistaken for a letter. NextUnit turns one or two bytes into a number, CompareNoCase steps
// through two texts by those numbers, and the equality and prefix tests rest on it.
bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

bool NoLeadByte(unsigned char) { return false; }

namespace {

unsigned FoldSingle(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// Reads one character unit at i as a number that orders like the text: single bytes fold.
unsigned NextUnit(std::string_view s, size_t& i, LeadByteRule isLead) {
  unsigned char c = static_cast<unsigned char>(s[i++]);
  // A lead byte that ends the text has no partner and counts as a single unit.
  if (isLead(c) && i < s.size()) {
    unsigned char t = static_cast<unsigned char>(s[i++]);
    // Bytes 0x83 0x41 give 0x8341: the trail byte is not folded, though alone it would be 'A'.
    return (static_cast<unsigned>(c) << 8) | t;
  }
  return FoldSingle(c);
}

}  // namespace

int CompareNoCase(std::string_view a, std::string_view b, LeadByteRule isLead) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    unsigned ua = NextUnit(a, i, isLead);
    unsigned ub = NextUnit(b, j, isLead);
    if (ua != ub) return ua < ub ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

bool EqualNoCase(std::string_view a, std::string_view b, LeadByteRule isLead) {
  return a.size() == b.size() && CompareNoCase(a, b, isLead) == 0;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  return CompareNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

size_t WholeCharPrefix(std::string_view text, size_t maxBytes, LeadByteRule isLead) {
  size_t i = 0;
  while (i < text.size()) {
    size_t width = (isLead(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ? 2 : 1;
    // For bytes 0x41 0x83 0x41 and maxBytes 2, the pair would end at 3, so the result is 1.
    if (i + width > maxBytes) break;
    i += width;
  }
  return i;
}

}  // namespace mbcs
