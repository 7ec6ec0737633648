// Multibyte text rules that the pure logic needs, free of Win32: code page 932 by default, or
// the rule of another code page (the system's) where text is in that code page.
#pragma once
#include <string>
#include <string_view>

namespace mbcs {

// True for a byte that starts a double-byte character in code page 932.
bool IsLeadByte(unsigned char c);

// Which bytes start a double-byte character in the text's code page. Code pages without
// double-byte characters (1252, 65001) have none: every byte is then a unit of its own.
using LeadByteRule = bool (*)(unsigned char c);
bool NoLeadByte(unsigned char c);

// Compares without regard to case: single-byte letters fold, a double-byte character is one
// unit compared as it stands. Returns <0, 0 or >0.
int CompareNoCase(std::string_view a, std::string_view b, LeadByteRule isLead = IsLeadByte);
bool EqualNoCase(std::string_view a, std::string_view b, LeadByteRule isLead = IsLeadByte);

// True when the first prefix.size() bytes of text equal prefix without regard to case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// Length in bytes of the longest prefix of text of at most maxBytes bytes that does not cut a
// double-byte character in two.
size_t WholeCharPrefix(std::string_view text, size_t maxBytes, LeadByteRule isLead = IsLeadByte);

}  // namespace mbcs
