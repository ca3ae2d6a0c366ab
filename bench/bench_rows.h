// The rows every side of the benchmark works on: (integer, 40-character
// text), the same texts for the table engine, SQLite and the vector.
#pragma once

#include <cstddef>
#include <string>

namespace bench {

inline constexpr std::size_t kTextSize = 40;
inline constexpr std::size_t kMemoSize = 1024 * 1024;

// The text of row i: 40 mixed-case letters (no H) and digits, distinct without
// regard to case for every i below 2^40, in no particular order.
std::string RowText(std::size_t i);

// A 40-character key that no row holds (rows hold no '#').
std::string MissingKey();

// The text with the letters a-z upper-cased, so that a case-insensitive
// search of a row's text has to fold it.
std::string AsciiUpper(std::string text);
std::string AsciiLower(std::string text);

// The memo text: kMemoSize bytes of lines of text.
std::string MemoText();

}  // namespace bench
