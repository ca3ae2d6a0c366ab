// Windows-1250 text. Data strings are 8-bit in the ANSI code page; the
// programs' own Czech texts are 1250 and reach the screen through the wide
// API, converted here, so that they read right whatever the machine's code
// page is.
#pragma once

#include <string>
#include <string_view>

namespace fw {

// UTF-16 text, the wide API's form on Windows.
using WideString = std::u16string;

// Converts 1250 bytes to UTF-16. The five bytes that 1250 leaves unassigned
// map to the code points of the same value, as the platform does.
WideString WideFrom1250(std::string_view text);

// Converts UTF-16 back to 1250; a character 1250 lacks becomes '?'.
std::string Cp1250FromWide(std::u16string_view text);

// 1250 text to UTF-8 and back; a character 1250 lacks becomes '?', and so
// does each byte of a malformed UTF-8 sequence.
std::string Utf8From1250(std::string_view text);
std::string Cp1250FromUtf8(std::string_view text);

// UTF-16 to UTF-8 and back without loss: a surrogate without its partner
// keeps a three-byte form of its own. A malformed UTF-8 byte becomes '?'.
std::string Utf8FromUtf16(std::u16string_view text);
std::u16string Utf16FromUtf8(std::string_view text);

// The Unicode code point of one 1250 byte.
char16_t UnicodeOf1250(unsigned char c);

}  // namespace fw
