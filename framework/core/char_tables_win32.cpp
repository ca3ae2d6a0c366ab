// Character classes and case from the platform, for the user's locale.
#include "framework/core/char_tables.h"

#if defined(_WIN32)

#include <windows.h>

#include <array>

namespace fw {
namespace {

// The type words of all 256 bytes, asked once: the locale does not change
// while the process runs.
const std::array<WORD, 256>& TypeTable() {
  static const std::array<WORD, 256> table = [] {
    std::array<WORD, 256> t{};
    for (int b = 0; b < 256; ++b) {
      char c = static_cast<char>(b);
      if (!GetStringTypeExA(LOCALE_USER_DEFAULT, CT_CTYPE1, &c, 1, &t[b])) t[b] = 0;
    }
    return t;
  }();
  return table;
}

}  // namespace

std::uint16_t CharTypeOf(char c) { return TypeTable()[static_cast<unsigned char>(c)]; }

char AnsiUpperChar(char c) {
  CharUpperBuffA(&c, 1);
  return c;
}

char AnsiLowerChar(char c) {
  CharLowerBuffA(&c, 1);
  return c;
}

std::string AnsiUpperCase(std::string_view text) {
  std::string result(text);
  if (!result.empty()) CharUpperBuffA(result.data(), static_cast<DWORD>(result.size()));
  return result;
}

std::string AnsiLowerCase(std::string_view text) {
  std::string result(text);
  if (!result.empty()) CharLowerBuffA(result.data(), static_cast<DWORD>(result.size()));
  return result;
}

}  // namespace fw

#endif
