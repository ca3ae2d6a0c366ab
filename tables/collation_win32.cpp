#include <windows.h>

#include <climits>
#include <cstring>

#include "tables/collation.h"

namespace tables {
namespace {

DWORD CompareFlags(bool ignoreCase) { return ignoreCase ? NORM_IGNORECASE : 0; }

}  // namespace

int CompareLocaleText(int locale, bool ignoreCase, const char* a, std::size_t na, const char* b, std::size_t nb) {
  if (na > INT_MAX || nb > INT_MAX) return 0;
  return CompareStringA(static_cast<LCID>(locale), CompareFlags(ignoreCase), a, static_cast<int>(na), b,
                        static_cast<int>(nb));
}

// The platform's sort key with the comparison's own flags orders, byte by
// byte, as the comparison does; where the first bytes of two sort keys
// differ they decide. The key is those first bytes below a marker byte that
// keeps every key non-zero; a sort key ends in a zero byte, so a shorter one
// padded with zeros still orders as the whole.
std::uint64_t LocaleTextKey(int locale, bool ignoreCase, const char* s, std::size_t n) {
  // Stored texts end at their first zero byte; one inside is left to the
  // comparison rather than trusted to weigh the same in the sort key.
  if (n > INT_MAX || std::memchr(s, 0, n) != nullptr) return 0;
  char sortKey[1024];  // a sort key takes some 2 bytes a letter: texts of some 500 letters
  // The empty text is given as a terminated one: the platform takes no text
  // of no characters, and the terminator weighs nothing.
  const int size = LCMapStringA(static_cast<LCID>(locale), LCMAP_SORTKEY | CompareFlags(ignoreCase), n == 0 ? "" : s,
                                n == 0 ? -1 : static_cast<int>(n), sortKey, sizeof sortKey);
  if (size <= 0) return 0;
  std::uint64_t key = 1;
  for (int i = 0; i < 7; ++i) key = (key << 8) | (i < size ? static_cast<unsigned char>(sortKey[i]) : 0u);
  return key;
}

}  // namespace tables
