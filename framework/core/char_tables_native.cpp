// Character classes and case in the native build: the 1250 tables.
#include "framework/core/char_tables.h"

#if !defined(_WIN32)

#include "framework/core/char_tables_1250.h"

namespace fw {

// Each answer comes straight from the 1250 tables, whatever the locale.
std::uint16_t CharTypeOf(char c) { return CharType1250(c); }

char AnsiUpperChar(char c) { return UpperChar1250(c); }

char AnsiLowerChar(char c) { return LowerChar1250(c); }

// Maps each byte of a copy through UpperChar1250, so the result has the input's length; an empty
// text returns empty.
std::string AnsiUpperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = UpperChar1250(c);
  return result;
}

std::string AnsiLowerCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = LowerChar1250(c);
  return result;
}

}  // namespace fw

#endif
