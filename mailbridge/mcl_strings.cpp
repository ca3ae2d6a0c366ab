/*
 * Thin wrappers over the run-time layer's ANSI character tables, a few helpers for zero-terminated
 * text, and a file writer that turns the layer's exceptions into its own messages.
 */
#include "mailbridge/mcl_strings.h"

#include <cstring>

#include "framework/core/char_tables.h"
#include "framework/core/exceptions.h"
#include "framework/core/file_system.h"
#include "framework/core/whole_file.h"

namespace mailbridge {

bool IsUpperChar(unsigned char c) { return fw::IsAnsiUpper(static_cast<char>(c)); }
bool IsLowerChar(unsigned char c) { return fw::IsAnsiLower(static_cast<char>(c)); }

char LowerCaseChar(char c) { return fw::AnsiLowerChar(c); }
char UpperCaseChar(char c) { return fw::AnsiUpperChar(c); }

// A byte that the tables class as both upper and lower takes the lower-case branch, because the
// upper test comes first.
char ReflectedCaseChar(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (IsUpperChar(byte)) return LowerCaseChar(c);
  if (IsLowerChar(byte)) return UpperCaseChar(c);
  return c;
}

std::string AppendSuffixIfMissing(std::string_view suffix, std::string_view text) {
  std::string result(text);
  // The length check runs first, so substr is never asked for a tail longer than the text. For
  // example, ".htm" is appended to "a".
  if (text.size() < suffix.size() || text.substr(text.size() - suffix.size()) != suffix)
    result.append(suffix);
  return result;
}

size_t TextLengthToNul(const char* text) { return text == nullptr ? 0 : std::strlen(text); }

void CutAtNul(std::string& text) {
  const size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
}

void WriteTextFile(const std::string& fileName, std::string_view text) {
  try {
    fw::WriteWholeFile(fileName, text);
  } catch (const fw::EFCreateError&) {
    // This handler stands before the general one so that a create failure keeps its own type and
    // gains the file name in its message.
    throw fw::EFCreateError(fw::Format("Cannot create file \"%s\"", fileName.c_str()));
  } catch (const fw::Exception&) {
    // Part of the text would pass for all of it: an HTML body cut short
    // would go out as the message.
    fw::RemoveFile(fileName);
    throw fw::EWriteError("Stream write error");
  }
}

}  // namespace mailbridge
