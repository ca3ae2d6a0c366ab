// Small text routines of the mail bridge. Texts are 8-bit in the ANSI code
// page (Windows-1250 here); the character classes and cases are the run-time
// layer's tables for that code page.
#pragma once

#include <string>
#include <string_view>

namespace mailbridge {

// True for an upper-case (lower-case) letter of the ANSI code page, by the
// locale's kind-1 character classes.
bool IsUpperChar(unsigned char c);
bool IsLowerChar(unsigned char c);

// The lower and upper case of one byte by the locale's single-character
// rules, and the reflected case: the lower case of an upper-case letter, the
// upper case of a lower-case letter, any other byte unchanged.
char LowerCaseChar(char c);
char UpperCaseChar(char c);
char ReflectedCaseChar(char c);

// The text when it already ends with suffix (compared exactly), else the text
// followed by suffix. A text shorter than the suffix always gets it.
std::string AppendSuffixIfMissing(std::string_view suffix, std::string_view text);

// Number of bytes before the first zero byte; 0 for a null pointer.
// REQUIRES: a non-null text is zero-terminated.
size_t TextLengthToNul(const char* text);

// Shortens text to the bytes before its first zero byte.
void CutAtNul(std::string& text);

// Creates fileName, or empties an existing file, and writes the text's bytes
// unchanged. Raises fw::EFCreateError when the file cannot be created and
// fw::EWriteError "Stream write error" when writing or flushing fails (a
// full drive), after removing the file so that no part of the text passes
// for all of it; the file is closed on every path.
void WriteTextFile(const std::string& fileName, std::string_view text);

}  // namespace mailbridge
