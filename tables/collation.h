// Locale text comparison, the one seam between the engine's comparisons and
// the platform. In the Windows build it is CompareStringA with the table's
// locale; elsewhere it is our own Windows-1250 collation.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tables {

// Compares two Windows-1250 texts in the locale like CompareStringA: 1 when
// a sorts before b, 2 when equal, 3 when after; 0 when the locale cannot
// compare texts. ignoreCase is NORM_IGNORECASE.
int CompareLocaleText(int locale, bool ignoreCase, const char* a, std::size_t na, const char* b, std::size_t nb);

// A key of a text that orders as CompareLocaleText with the same locale and
// case rule orders whole texts: when the keys of two texts are both non-zero
// and differ, the texts compare as their keys do; equal keys, or a zero key,
// tell nothing and the texts must be compared. It keeps only the text's
// first letters, so it lets an index compare most entries without reading
// their records. 0 when the locale gives no key.
std::uint64_t LocaleTextKey(int locale, bool ignoreCase, const char* s, std::size_t n);

// Our own Windows-1250 collation, built in every build (the Windows build
// keeps it for comparison with the platform's). Word sort as the platform
// does it: symbols before digits before letters; hyphens and apostrophes
// count only when all else is equal; accents weigh less than letters, and
// case (small before capital) less than accents. Czech (0x0405) sorts c, č,
// ..., h, ch, i, ..., r, ř, s, š, ..., z, ž, with other accents weighing as
// accents; English (0x0409) takes every accent as an accent and, like the
// platform, reads the bytes in its own code page, 1252. The user
// default locale (1024) is Czech, the locale of the machines this runs on.
// Returns 0 for any other locale. Results as CompareLocaleText.
int CompareText1250(int locale, bool ignoreCase, const char* a, std::size_t na, const char* b, std::size_t nb);

// LocaleTextKey for CompareText1250.
std::uint64_t TextKey1250(int locale, bool ignoreCase, const char* s, std::size_t n);

}  // namespace tables
