#include "tables/collation.h"

namespace tables {

int CompareLocaleText(int locale, bool ignoreCase, const char* a, std::size_t na, const char* b, std::size_t nb) {
  return CompareText1250(locale, ignoreCase, a, na, b, nb);
}

}  // namespace tables
