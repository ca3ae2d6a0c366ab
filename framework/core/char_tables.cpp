// The comparisons built on the case rules; the same in both builds.
#include "framework/core/char_tables.h"

#include <algorithm>
#include <climits>

namespace fw {
namespace {

// Folds only ASCII letters, by 32: 'a' (97) becomes 'A' (65), and every other byte passes
// unchanged.
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

int CompareBytes(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Bytes compare as unsigned, so bytes from 0x80 up sort after ASCII.
    int d = static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i]);
    if (d != 0) return d;
  }
  // When one text is a prefix of the other, the length difference decides, clamped to the int
  // range: "ab" against "abcd" gives -2.
  const long long d = static_cast<long long>(a.size()) - static_cast<long long>(b.size());
  return static_cast<int>(std::clamp<long long>(d, INT_MIN, INT_MAX));
}

}  // namespace

int AnsiCompareText(std::string_view a, std::string_view b) {
  return CompareBytes(AnsiUpperCase(a), AnsiUpperCase(b));
}

bool AnsiSameText(std::string_view a, std::string_view b) {
  // The size check comes first and skips the folding for texts that cannot match, since case
  // mapping keeps the length.
  return a.size() == b.size() && AnsiUpperCase(a) == AnsiUpperCase(b);
}

std::string UpperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = AsciiUpper(c);
  return result;
}

std::string LowerCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = AsciiLower(c);
  return result;
}

int CompareText(std::string_view a, std::string_view b) {
  // Upper-cases both sides so that a-z and A-Z compare equal.
  return CompareBytes(UpperCase(a), UpperCase(b));
}

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && UpperCase(a) == UpperCase(b);
}

}  // namespace fw
