/*
 * Forwards the locale comparison and text key to the built-in Windows-1250 collation, which
 * answers 0 for locales it does not know.
 */
#include "tables/collation.h"

namespace tables {

int CompareLocaleText(int locale, bool ignoreCase, const char* a, std::size_t na, const char* b, std::size_t nb) {
  return CompareText1250(locale, ignoreCase, a, na, b, nb);
}

std::uint64_t LocaleTextKey(int locale, bool ignoreCase, const char* s, std::size_t n) {
  // TextKey1250 ignores the case rule: its key of letters alone serves both.
  return TextKey1250(locale, ignoreCase, s, n);
}

}  // namespace tables
