// Digits: unsigned numbers as text, padded with zeros to a width, free of Win32 and of the C
// runtime's printf family (whose formatting engine, floating point included, would take about
// 25 KB of each program for a few fixed-width numbers).
#pragma once
#include <string>

namespace digits {

// Appends value in decimal, with leading zeros up to width digits ("%0*lu").
void AppendDecimal(std::string& out, unsigned long value, int width = 1);

// Appends value in upper-case hexadecimal, with leading zeros up to width digits ("%0*lX").
void AppendHex(std::string& out, unsigned long value, int width = 1);

}  // namespace digits
