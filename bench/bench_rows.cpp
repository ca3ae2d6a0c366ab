#include "bench/bench_rows.h"

#include <cstdint>

namespace bench {

std::string RowText(std::size_t i) {
  // No H: under the Czech collation "ch" is one letter while "cH" is two, so
  // a case-insensitive search for a text holding "cH" would not find it.
  static constexpr char kLead[] = "ABCDEFGIJKLMNOPQRSTUVWXYZ0123456";
  static constexpr char kRest[] = "ABCDEFGIJKLMNOPQRSTUVWXYZabcdefgijklmnopqrstuvwxyz0123456789";
  // Eight leading symbols spell a bijection of i on 40 bits, so that texts
  // differ early, stay distinct without regard to case and sort in an order
  // unrelated to row order; the rest comes from a generator seeded by it.
  const std::uint64_t x = (static_cast<std::uint64_t>(i) * 0x9E3779B97Full) & ((1ull << 40) - 1);
  std::uint64_t state = x ^ 0x2545F4914F6CDD1Dull;
  std::string text;
  text.reserve(kTextSize);
  for (std::size_t k = 0; k < 8; ++k) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    char c = kLead[(x >> (k * 5)) & 31];
    if (c >= 'A' && c <= 'Z' && ((state >> 40) & 1) != 0) c = static_cast<char>(c - 'A' + 'a');
    text += c;
  }
  while (text.size() < kTextSize) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    text += kRest[(state >> 33) % (sizeof(kRest) - 1)];
  }
  return text;
}

std::string MissingKey() { return std::string(kTextSize - 1, 'Q') + "#"; }

std::string AsciiUpper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string AsciiLower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string MemoText() {
  std::string memo;
  memo.reserve(kMemoSize);
  for (std::size_t line = 0; memo.size() < kMemoSize; ++line)
    memo += "Řádek poznámky " + std::to_string(line) + ": text, který se opakuje.\r\n";
  memo.resize(kMemoSize);
  return memo;
}

}  // namespace bench
