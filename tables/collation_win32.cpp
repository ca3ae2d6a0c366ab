#include <windows.h>

#include <climits>

#include "tables/collation.h"

namespace tables {

int CompareLocaleText(int locale, bool ignoreCase, const char* a, std::size_t na, const char* b, std::size_t nb) {
  if (na > INT_MAX || nb > INT_MAX) return 0;
  return CompareStringA(static_cast<LCID>(locale), ignoreCase ? NORM_IGNORECASE : 0, a, static_cast<int>(na), b,
                        static_cast<int>(nb));
}

std::uint64_t LocaleTextKey(int /*locale*/, bool /*ignoreCase*/, const char* /*s*/, std::size_t /*n*/) {
  return 0;  // no key: every comparison goes to CompareStringA
}

}  // namespace tables
