// Our own 1250 collation against the platform's, over Czech words. Every
// disagreement is reported; the test holds the cases that must agree: words
// of letters (with or without accents, any case, "ch") in Czech and the
// user default locale. Symbols, digits, hyphens and apostrophes are only
// reported: their weights differ between platform versions. The platform's
// text key is held to the platform's comparison over every kind of text.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/core/text_1250.h"
#include "tables/collation.h"
#include "tables/collation_key_check.h"

namespace tables {
namespace {

const char* const kWords[] = {
    "a", "A", "á", "Á", "ab", "áb", "ac", "Ac", "adresa", "Adresát", "ahoj", "b", "B", "bába", "baba", "Bába",
    "c", "C", "cesta", "Cesta", "cibule", "CIBULE", "cz", "č", "Č", "čára", "čas", "Čas", "čert", "cert",
    "čertík", "d", "ď", "ďábel", "dábel", "Ďábel", "dub", "dům", "e", "é", "ě", "effect", "efekt", "ěra", "éra",
    "era", "h", "H", "had", "hrad", "hřích", "ch", "Ch", "cH", "CH", "cha", "Cha", "cHa", "CHa", "chata", "Chata", "CHATA", "chléb", "chór", "chyba",
    "i", "í", "ibis", "Ivan", "ír", "j", "jablko", "k", "kočka", "koks", "l", "m", "mapa", "n", "ň", "naň", "nad",
    "o", "ó", "obec", "p", "příjemce", "PŘÍJEMCE", "Příjemce", "přijemce", "prijemce", "q", "r", "ř", "Ř", "řád",
    "rad", "Řád", "řeka", "ruka", "s", "š", "Š", "šála", "sála", "sůl", "šum", "t", "ť", "ťuk", "tuk", "u", "ú",
    "ů", "úl", "ul", "ůl", "v", "w", "x", "y", "ý", "z", "ž", "Ž", "žába", "zubr", "Zubr", "zz", "žžž",
    "odesílatel", "Odesílatel", "předmět", "Předmět", "zpráva", "Zpráva", "příloha", "kopie", "skrytá kopie",
    // reported only
    "co-op", "coop", "co op", "don't", "dont", "a1", "a2", "a10", "1", "2", "10", "-", "'", "!", "a!", "a.b",
    "a b", "ab ", " ab", "e-mail", "email", "E-mail", "x@y.cz", "100 Kč", "§ 5", "a_b", "a/b",
};

bool LettersOnly(const char* s) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p != 0; ++p) {
    const char16_t u = fw::UnicodeOf1250(*p);
    const bool letter = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0x17F && u != 0xD7 &&
                                                                               u != 0xF7);
    if (!letter && u != ' ') return false;
  }
  return true;
}

std::string Utf8(const char* s) {
  const fw::WideString w = fw::WideFrom1250(s);
  std::string out;
  for (char16_t c : w) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

TEST(CollationDifferential, OurCzechCollationAgreesWithThePlatformOnWords) {
  ASSERT_EQ(GetACP(), 1250u);
  int disagreements = 0, mustAgree = 0, compared = 0;
  for (int locale : {0x0405, 0x0400, 0x0409}) {
    for (bool ignoreCase : {false, true}) {
      for (const char* a : kWords) {
        for (const char* b : kWords) {
          const int platform = CompareLocaleText(locale, ignoreCase, a, std::strlen(a), b, std::strlen(b));
          const int ours = CompareText1250(locale, ignoreCase, a, std::strlen(a), b, std::strlen(b));
          ++compared;
          if (platform == ours) continue;
          ++disagreements;
          const bool required = LettersOnly(a) && LettersOnly(b);
          if (required) ++mustAgree;
          std::printf("%s %04x%s \"%s\" vs \"%s\": platform %d, ours %d\n", required ? "MUST AGREE" : "differs",
                      locale, ignoreCase ? " ci" : "", Utf8(a).c_str(), Utf8(b).c_str(), platform, ours);
        }
      }
    }
  }
  std::printf("%d comparisons, %d differ, %d of them on words of letters\n", compared, disagreements, mustAgree);
  EXPECT_EQ(mustAgree, 0);
}

// The platform's text key against the platform's comparison, over the words
// above and random texts full of what collations treat specially: a key
// that orders one pair otherwise would put index entries out of order.
TEST(CollationDifferential, ThePlatformKeyOrdersAsThePlatformCompares) {
  ASSERT_EQ(GetACP(), 1250u);
  std::vector<std::string> texts(std::begin(kWords), std::end(kWords));
  const std::vector<std::string> random = testing::RandomCollationTexts(2500, 0x1250CAFE);
  texts.insert(texts.end(), random.begin(), random.end());
  for (int locale : {0x0405, 0x0400, 0x0409}) {
    for (bool ignoreCase : {false, true}) {
      SCOPED_TRACE(::testing::Message() << std::hex << locale << (ignoreCase ? " ignoring case" : ""));
      const testing::KeyCheckResult r = testing::CheckTextKeys(
          texts, [&](const std::string& t) { return LocaleTextKey(locale, ignoreCase, t.data(), t.size()); },
          [&](const std::string& a, const std::string& b) {
            return CompareLocaleText(locale, ignoreCase, a.data(), a.size(), b.data(), b.size());
          });
      std::printf("%04x%s: %zu of %zu pairs decided by the key, %zu texts without a key, %zu wrong\n", locale,
                  ignoreCase ? " ci" : "", r.decided, r.pairs, r.keyless, r.wrong);
      EXPECT_EQ(r.wrong, 0u);
      EXPECT_EQ(r.keyless, 0u);
    }
  }
}

}  // namespace
}  // namespace tables
