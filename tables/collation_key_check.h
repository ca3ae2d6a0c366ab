// Random Windows-1250 texts rich in what collations treat specially, and a
// check that a text key orders as the comparison does, for the collation
// tests of both builds.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tables::testing {

// count texts of 0 to 12 pieces: letters of both cases, Czech accented
// letters, every case of "ch", digits, blanks, hyphens, apostrophes,
// punctuation, symbols, any byte from 0x80 up and control bytes (never 0,
// which ends a stored text). The same seed gives the same texts everywhere.
inline std::vector<std::string> RandomCollationTexts(std::size_t count, std::uint32_t seed) {
  static const char* const kPieces[] = {
      "a", "b", "c", "d", "e", "h", "i", "o", "r", "s", "z", "A", "C", "H", "R", "S", "Z",
      "\xE1", "\xC1", "\xE8", "\xC8", "\xEF", "\xE9", "\xEC", "\xED", "\xF2", "\xF3", "\xF8", "\xD8", "\x9A", "\x8A",
      "\x9D", "\xFA", "\xF9", "\xFD", "\x9E", "\x8E", "\xE4", "\xF6", "\xFC",  // á Á č Č ď é ě í ň ó ř Ř š Š ť ú ů ý ž Ž ä ö ü
      "ch", "cH", "Ch", "CH", "0", "1", "5", "9", " ", "  ", "-", "--", "'", ".", ",", ";", "!", "?", "(", "/", "@",
      "_", "\x80", "\xA7", "\xD7", "\x96", "\x97", "\xA0", "\xAD", "\x01", "\x09", "\x0A", "\x1F", "\x7F",
  };
  constexpr std::uint32_t kPieceCount = sizeof kPieces / sizeof kPieces[0];
  std::uint32_t state = seed;
  auto next = [&state](std::uint32_t bound) {  // xorshift: the same sequence with any library
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state % bound;
  };
  std::vector<std::string> texts;
  texts.reserve(count);
  for (std::size_t t = 0; t < count; ++t) {
    std::string text;
    const std::uint32_t pieces = next(13);
    for (std::uint32_t p = 0; p < pieces; ++p) {
      if (next(8) == 0)
        text += static_cast<char>(0x80 + next(0x80));  // any high byte
      else
        text += kPieces[next(kPieceCount)];
    }
    texts.push_back(std::move(text));
  }
  return texts;
}

// A text for a message: printable ASCII as it stands, other bytes as \xNN.
inline std::string EscapedText(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

struct KeyCheckResult {
  std::size_t pairs = 0;       // pairs of texts looked at
  std::size_t decided = 0;     // of them, those whose keys are non-zero and differ
  std::size_t wrong = 0;       // of those, the ones the comparison orders otherwise
  std::size_t keyless = 0;     // texts with a zero key
};

// Checks every pair of texts: where both keys are non-zero and differ, the
// comparison (1 less, 2 equal, 3 greater) must order the texts as the keys.
// Prints the first wrong pairs.
template <typename Key, typename Compare>
KeyCheckResult CheckTextKeys(const std::vector<std::string>& texts, Key key, Compare compare) {
  KeyCheckResult result;
  std::vector<std::uint64_t> keys;
  keys.reserve(texts.size());
  for (const std::string& t : texts) {
    keys.push_back(key(t));
    if (keys.back() == 0) ++result.keyless;
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    for (std::size_t j = i + 1; j < texts.size(); ++j) {
      ++result.pairs;
      if (keys[i] == 0 || keys[j] == 0 || keys[i] == keys[j]) continue;
      ++result.decided;
      const int expected = keys[i] < keys[j] ? 1 : 3;
      const int actual = compare(texts[i], texts[j]);
      if (actual == expected) continue;
      if (++result.wrong <= 20)
        std::printf("key %016llx \"%s\" vs key %016llx \"%s\": compares %d\n",
                    static_cast<unsigned long long>(keys[i]), EscapedText(texts[i]).c_str(),
                    static_cast<unsigned long long>(keys[j]), EscapedText(texts[j]).c_str(), actual);
    }
  }
  return result;
}

}  // namespace tables::testing
