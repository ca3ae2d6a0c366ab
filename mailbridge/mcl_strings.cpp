#include "mailbridge/mcl_strings.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "framework/core/char_tables.h"
#include "framework/core/exceptions.h"

namespace mailbridge {

bool IsUpperChar(unsigned char c) { return fw::IsAnsiUpper(static_cast<char>(c)); }
bool IsLowerChar(unsigned char c) { return fw::IsAnsiLower(static_cast<char>(c)); }

char LowerCaseChar(char c) { return fw::AnsiLowerChar(c); }
char UpperCaseChar(char c) { return fw::AnsiUpperChar(c); }

char ReflectedCaseChar(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (IsUpperChar(byte)) return LowerCaseChar(c);
  if (IsLowerChar(byte)) return UpperCaseChar(c);
  return c;
}

std::string AppendSuffixIfMissing(std::string_view suffix, std::string_view text) {
  std::string result(text);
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
  struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(fileName.c_str(), "wb"));
  if (!file) throw fw::EFCreateError(fw::Format("Cannot create file \"%s\"", fileName.c_str()));
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file.get()) != text.size())
    throw fw::EWriteError("Stream write error");
  // A failed flush at close loses the data as surely as a failed write.
  if (std::fclose(file.release()) != 0) throw fw::EWriteError("Stream write error");
}

}  // namespace mailbridge
