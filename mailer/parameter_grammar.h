// The grammar by which Vamblo's joined command line becomes name-value rows:
// "?NAME=value?NAME", the closing marker matched in any letter case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mailer {

// Size of the text fields of the parameter table; longer texts are cut.
inline constexpr std::size_t kParameterTextSize = 255;

// One name-value pair as the parameter table stores it.
struct TParameterRow {
  std::string Nazev;    // the name, upper-cased, at most kParameterTextSize characters
  std::string Hodnota;  // the value as written, at most kParameterTextSize characters
  bool HodnotaCut = false;  // the value was longer and Hodnota holds its start only

  bool operator==(const TParameterRow&) const = default;
};

// Upper-cases 8-bit text by the user locale's rules without changing its
// length (one byte per character).
using TUpperCaseFn = std::string (*)(std::string_view);

// Reads the pairs of `joined` in order. Text before a pair's "?" is skipped;
// the parse stops at the end, when no "?" is left, when an "=" comes before
// the next "?" (or none follows it), or when a pair has no closing marker
// (that pair is dropped). A value is everything up to the first closing
// marker, "=" and "?" included. Names may repeat. Never fails.
// REQUIRES: upperCase keeps the length of its argument.
std::vector<TParameterRow> ParseParameters(std::string_view joined, TUpperCaseFn upperCase);

// Upper-cases wide text by the user locale's rules without changing its
// length (one unit per unit).
using TWideUpperCaseFn = std::u16string (*)(std::u16string_view);

// The same grammar over the command line as the system received it; each
// name and value is converted to 1250 after the pairs are found, so a
// character 1250 lacks becomes "?" inside its text and never starts a pair.
// The field size then counts 1250 characters.
std::vector<TParameterRow> ParseParameters(std::u16string_view joined, TWideUpperCaseFn upperCase);

}  // namespace mailer
