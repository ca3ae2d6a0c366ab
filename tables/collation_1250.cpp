#include <array>
#include <cstdint>

#include "framework/core/text_1250.h"
#include "tables/collation.h"

namespace tables {

namespace {

enum class Kind : std::uint8_t { Ignored, Special, Symbol, Digit, Letter };

// Accents in the order they weigh at the second level.
enum Accent : std::uint8_t {
  kNone, kAcute, kGrave, kBreve, kCircumflex, kCaron, kRing, kDiaeresis, kDoubleAcute, kTilde, kDotAbove,
  kStroke, kCedilla, kOgonek, kLigature,
};

struct CharInfo {
  Kind kind = Kind::Symbol;
  char base = 0;            // letters: the plain small letter a-z (0 for other letters)
  std::uint8_t accent = kNone;
  bool upper = false;
  std::uint16_t symbol = 0; // symbols and digits: their own order
};

struct LetterRow {
  char16_t upper, lower;
  char base;
  Accent accent;
};

// Every accented letter of code page 1250 with its plain letter.
constexpr LetterRow kLetters[] = {
    {0x0160, 0x0161, 's', kCaron},   {0x015A, 0x015B, 's', kAcute},      {0x0164, 0x0165, 't', kCaron},
    {0x017D, 0x017E, 'z', kCaron},   {0x0179, 0x017A, 'z', kAcute},      {0x0141, 0x0142, 'l', kStroke},
    {0x0104, 0x0105, 'a', kOgonek},  {0x015E, 0x015F, 's', kCedilla},    {0x017B, 0x017C, 'z', kDotAbove},
    {0x013D, 0x013E, 'l', kCaron},   {0x0154, 0x0155, 'r', kAcute},      {0x00C1, 0x00E1, 'a', kAcute},
    {0x00C2, 0x00E2, 'a', kCircumflex}, {0x0102, 0x0103, 'a', kBreve},   {0x00C4, 0x00E4, 'a', kDiaeresis},
    {0x0139, 0x013A, 'l', kAcute},   {0x0106, 0x0107, 'c', kAcute},      {0x00C7, 0x00E7, 'c', kCedilla},
    {0x010C, 0x010D, 'c', kCaron},   {0x00C9, 0x00E9, 'e', kAcute},      {0x0118, 0x0119, 'e', kOgonek},
    {0x00CB, 0x00EB, 'e', kDiaeresis}, {0x011A, 0x011B, 'e', kCaron},    {0x00CD, 0x00ED, 'i', kAcute},
    {0x00CE, 0x00EE, 'i', kCircumflex}, {0x010E, 0x010F, 'd', kCaron},   {0x0110, 0x0111, 'd', kStroke},
    {0x0143, 0x0144, 'n', kAcute},   {0x0147, 0x0148, 'n', kCaron},      {0x00D3, 0x00F3, 'o', kAcute},
    {0x00D4, 0x00F4, 'o', kCircumflex}, {0x0150, 0x0151, 'o', kDoubleAcute}, {0x00D6, 0x00F6, 'o', kDiaeresis},
    {0x0158, 0x0159, 'r', kCaron},   {0x016E, 0x016F, 'u', kRing},       {0x00DA, 0x00FA, 'u', kAcute},
    {0x0170, 0x0171, 'u', kDoubleAcute}, {0x00DC, 0x00FC, 'u', kDiaeresis}, {0x00DD, 0x00FD, 'y', kAcute},
    {0x0162, 0x0163, 't', kCedilla},
    // Further letters of code page 1252, which the platform reads English
    // texts in.
    {0x00C0, 0x00E0, 'a', kGrave},   {0x00C3, 0x00E3, 'a', kTilde},      {0x00C5, 0x00E5, 'a', kRing},
    {0x00C6, 0x00E6, 'a', kLigature}, {0x00C8, 0x00E8, 'e', kGrave},     {0x00CA, 0x00EA, 'e', kCircumflex},
    {0x00CC, 0x00EC, 'i', kGrave},   {0x00CF, 0x00EF, 'i', kDiaeresis},  {0x00D0, 0x00F0, 'd', kStroke},
    {0x00D1, 0x00F1, 'n', kTilde},   {0x00D2, 0x00F2, 'o', kGrave},      {0x00D5, 0x00F5, 'o', kTilde},
    {0x00D8, 0x00F8, 'o', kStroke},  {0x00D9, 0x00F9, 'u', kGrave},      {0x00DB, 0x00FB, 'u', kCircumflex},
    {0x0178, 0x00FF, 'y', kDiaeresis}, {0x0152, 0x0153, 'o', kLigature},
};

// Code page 1252: bytes 0x80-0x9F; the others are their own code points.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152,
    0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
    0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t UnicodeOf(unsigned char c, bool cp1252) {
  if (!cp1252) return fw::UnicodeOf1250(c);
  return c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : static_cast<char16_t>(c);
}

std::array<CharInfo, 256> BuildTable(bool cp1252) {
  std::array<CharInfo, 256> t{};
  for (int c = 0; c < 256; ++c) {
    CharInfo& info = t[static_cast<std::size_t>(c)];
    const char16_t u = UnicodeOf(static_cast<unsigned char>(c), cp1252);
    if (c >= 'a' && c <= 'z') {
      info = {Kind::Letter, static_cast<char>(c), kNone, false, 0};
    } else if (c >= 'A' && c <= 'Z') {
      info = {Kind::Letter, static_cast<char>(c - 'A' + 'a'), kNone, true, 0};
    } else if (c >= '0' && c <= '9') {
      info = {Kind::Digit, 0, kNone, false, static_cast<std::uint16_t>(c - '0')};
    } else if (c == '-' || c == '\'') {
      info = {Kind::Special, 0, kNone, false, static_cast<std::uint16_t>(c)};
    } else if ((c < 0x20 && !(c >= 0x09 && c <= 0x0D)) || c == 0x7F || c == 0xAD) {
      info = {Kind::Ignored, 0, kNone, false, 0};
    } else {
      // Blanks first, then the other symbols in code-point order.
      const bool blank = c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0xA0;
      info = {Kind::Symbol, 0, kNone, false, static_cast<std::uint16_t>(blank ? c : 0x100 + u)};
    }
    for (const LetterRow& row : kLetters) {
      if (u == row.upper || u == row.lower)
        info = {Kind::Letter, row.base, static_cast<std::uint8_t>(row.accent), u == row.upper, 0};
    }
    if (u == 0x00DF) info = {Kind::Letter, 's', kNone, false, 1};  // sharp s: two s, see below
    if (u == 0x00B5 || u == 0x00DE || u == 0x00FE)                 // micro sign, thorn: after z
      info = {Kind::Letter, 0, kNone, u == 0x00DE, 0};
  }
  return t;
}

// The platform reads texts in the code page of the comparison's locale:
// 1250 for Czech, 1252 for English.
const std::array<CharInfo, 256>& Table(bool cp1252) {
  static const std::array<CharInfo, 256> table1250 = BuildTable(false);
  static const std::array<CharInfo, 256> table1252 = BuildTable(true);
  return cp1252 ? table1252 : table1250;
}

struct Element {
  std::uint32_t primary;
  std::uint8_t secondary;
  std::uint8_t tertiary;
};

constexpr std::uint32_t kSymbolBase = 0x1000;
constexpr std::uint32_t kDigitBase = 0x3000;
constexpr std::uint32_t kLetterBase = 0x4000;

std::uint32_t LetterWeight(char base) {
  if (base == 0) return kLetterBase + 26 * 16;
  return kLetterBase + static_cast<std::uint32_t>(base - 'a') * 16;
}

// Yields the collation elements of one text, skipping what the word sort
// ignores and setting hyphens and apostrophes aside.
class ElementReader {
 public:
  ElementReader(const unsigned char* s, std::size_t n, bool czech) : s_(s), n_(n), czech_(czech) {}

  bool Next(Element& e) {
    if (pending_s_) {
      pending_s_ = false;
      e = pending_;
      return true;
    }
    const auto& table = Table(!czech_);
    while (pos_ < n_) {
      const unsigned char c = s_[pos_++];
      const CharInfo& info = table[c];
      switch (info.kind) {
        case Kind::Ignored:
        case Kind::Special:
          continue;
        case Kind::Symbol:
          e = {kSymbolBase + info.symbol, 0, 0};
          return true;
        case Kind::Digit:
          e = {kDigitBase + info.symbol, 0, 0};
          return true;
        case Kind::Letter:
          break;
      }
      std::uint32_t primary = LetterWeight(info.base);
      std::uint8_t secondary = info.accent;
      std::uint8_t tertiary = info.upper ? 1 : 0;
      if (czech_) {
        if (info.accent == kCaron && (info.base == 'c' || info.base == 'r' || info.base == 's' || info.base == 'z')) {
          primary += 8;
          secondary = kNone;
        } else if (info.base == 'c' && info.accent == kNone && pos_ < n_) {
          const CharInfo& next = table[s_[pos_]];
          // ch, Ch and CH are one letter, ordered so; cH is two.
          if (next.kind == Kind::Letter && next.base == 'h' && next.accent == kNone &&
              (info.upper || !next.upper)) {
            ++pos_;
            primary = LetterWeight('h') + 8;
            tertiary = static_cast<std::uint8_t>((info.upper ? 1 : 0) + (next.upper ? 1 : 0));
          }
        }
      }
      e = {primary, secondary, tertiary};
      if (info.symbol == 1) {  // sharp s
        pending_ = e;
        pending_s_ = true;
      }
      return true;
    }
    return false;
  }

 private:
  const unsigned char* s_;
  std::size_t n_;
  bool czech_;
  std::size_t pos_ = 0;
  bool pending_s_ = false;
  Element pending_{};
};

int CompareLevel(const unsigned char* a, std::size_t na, const unsigned char* b, std::size_t nb, bool czech,
                 int level) {
  ElementReader ra(a, na, czech), rb(b, nb, czech);
  Element ea{}, eb{};
  for (;;) {
    const bool hasA = ra.Next(ea);
    const bool hasB = rb.Next(eb);
    if (!hasA || !hasB) return hasA ? 1 : (hasB ? -1 : 0);
    std::uint32_t wa = level == 0 ? ea.primary : level == 1 ? ea.secondary : ea.tertiary;
    std::uint32_t wb = level == 0 ? eb.primary : level == 1 ? eb.secondary : eb.tertiary;
    if (wa != wb) return wa < wb ? -1 : 1;
  }
}

// Hyphens and apostrophes: the text with fewer, or with its first one later,
// sorts first.
int CompareSpecials(const unsigned char* a, std::size_t na, const unsigned char* b, std::size_t nb, bool czech) {
  const auto& table = Table(!czech);
  std::size_t i = 0, j = 0;
  for (;;) {
    while (i < na && table[a[i]].kind != Kind::Special) ++i;
    while (j < nb && table[b[j]].kind != Kind::Special) ++j;
    const bool hasA = i < na, hasB = j < nb;
    if (!hasA || !hasB) return hasA ? 1 : (hasB ? -1 : 0);
    if (i != j) return i < j ? 1 : -1;
    if (a[i] != b[j]) return a[i] < b[j] ? -1 : 1;
    ++i;
    ++j;
  }
}

// Primary weights in rank order, 1 up, so that the first letters of a text
// fit a key a byte each; 0 stays for the end of the text.
class PrimaryRanks {
 public:
  explicit PrimaryRanks(bool czech) {
    // Every element comes from one byte or, for "ch", two.
    std::array<bool, kRankSpan> used{};
    for (int a = 0; a < 256; ++a)
      for (int b = 0; b < 256; ++b) {
        const unsigned char text[2] = {static_cast<unsigned char>(a), static_cast<unsigned char>(b)};
        ElementReader reader(text, 2, czech);
        Element e{};
        while (reader.Next(e)) used.at(e.primary) = true;
      }
    int rank = 0;
    for (std::size_t w = 0; w < kRankSpan; ++w)
      if (used[w]) ranks_[w] = static_cast<std::uint8_t>(++rank);
    ok_ = rank <= 255;
  }

  std::uint64_t Key(const unsigned char* s, std::size_t n, bool czech) const {
    if (!ok_) return 0;
    ElementReader reader(s, n, czech);
    std::uint64_t key = 1;  // a text's key is never 0, the empty text's included
    Element e{};
    for (int i = 0; i < 7; ++i) {
      const std::uint8_t rank = reader.Next(e) ? ranks_[e.primary] : 0;
      key = (key << 8) | rank;
      if (rank == 0) {
        key <<= 8 * (6 - i);
        break;
      }
    }
    return key;
  }

 private:
  static constexpr std::size_t kRankSpan = kLetterBase + 27 * 16;
  std::array<std::uint8_t, kRankSpan> ranks_{};
  bool ok_ = false;
};

}  // namespace

std::uint64_t TextKey1250(int locale, bool /*ignoreCase*/, const char* s, std::size_t n) {
  // Case and accents weigh only where the letters are equal, so a key of the
  // letters alone serves both case rules.
  static const PrimaryRanks czechRanks(true), englishRanks(false);
  const auto* u = reinterpret_cast<const unsigned char*>(s);
  switch (locale) {
    case 0x0400:
    case 0x0405:
      return czechRanks.Key(u, n, true);
    case 0x0409:
      return englishRanks.Key(u, n, false);
    default:
      return 0;
  }
}

int CompareText1250(int locale, bool ignoreCase, const char* a, std::size_t na, const char* b, std::size_t nb) {
  bool czech;
  switch (locale) {
    case 0x0400:  // the user default
    case 0x0405:
      czech = true;
      break;
    case 0x0409:
      czech = false;
      break;
    default:
      return 0;
  }
  const auto* ua = reinterpret_cast<const unsigned char*>(a);
  const auto* ub = reinterpret_cast<const unsigned char*>(b);
  for (int level = 0; level < 3; ++level) {
    if (level == 2 && ignoreCase) break;
    if (int r = CompareLevel(ua, na, ub, nb, czech, level); r != 0) return r < 0 ? 1 : 3;
  }
  if (int r = CompareSpecials(ua, na, ub, nb, czech); r != 0) return r < 0 ? 1 : 3;
  return 2;
}

}  // namespace tables
