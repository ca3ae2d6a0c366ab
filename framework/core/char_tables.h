// Character classes and letter case of 8-bit text in the ANSI code page
// (Windows-1250 in this system). The Windows build asks the platform, so the
// answers follow the user's locale exactly; the native build carries the
// 1250 tables, which give the same answers as the platform does there.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fw {

// Bits of a character-type word, the platform's kind-1 classes (CT_CTYPE1).
inline constexpr std::uint16_t kCharUpper = 0x0001;
inline constexpr std::uint16_t kCharLower = 0x0002;
inline constexpr std::uint16_t kCharDigit = 0x0004;
inline constexpr std::uint16_t kCharSpace = 0x0008;
inline constexpr std::uint16_t kCharPunct = 0x0010;
inline constexpr std::uint16_t kCharControl = 0x0020;
inline constexpr std::uint16_t kCharBlank = 0x0040;
inline constexpr std::uint16_t kCharHexDigit = 0x0080;
inline constexpr std::uint16_t kCharAlpha = 0x0100;
inline constexpr std::uint16_t kCharDefined = 0x0200;

// The kind-1 character-type word of one byte for the user's default locale.
std::uint16_t CharTypeOf(char c);

inline bool IsAnsiUpper(char c) { return (CharTypeOf(c) & kCharUpper) != 0; }
inline bool IsAnsiLower(char c) { return (CharTypeOf(c) & kCharLower) != 0; }
inline bool IsAnsiAlpha(char c) { return (CharTypeOf(c) & kCharAlpha) != 0; }
inline bool IsAnsiDigit(char c) { return (CharTypeOf(c) & kCharDigit) != 0; }
inline bool IsAnsiSpace(char c) { return (CharTypeOf(c) & kCharSpace) != 0; }

// Upper and lower case of one byte by the locale's single-character rules;
// a byte without the other case (ß, digits, signs) is returned unchanged.
char AnsiUpperChar(char c);
char AnsiLowerChar(char c);

// The whole text upper- or lower-cased by the locale's rules, byte for byte
// (the length never changes).
std::string AnsiUpperCase(std::string_view text);
std::string AnsiLowerCase(std::string_view text);

// Compares two texts after upper-casing both by the locale's rules: the
// difference of the first differing bytes (as unsigned), else of the lengths.
// An ordinal comparison of the folded texts, not the locale's collation order.
int AnsiCompareText(std::string_view a, std::string_view b);
// True when both texts upper-cased by the locale's rules are equal.
bool AnsiSameText(std::string_view a, std::string_view b);

// The same, folding only the ASCII letters a-z; every other byte is compared
// as it stands.
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);

}  // namespace fw
