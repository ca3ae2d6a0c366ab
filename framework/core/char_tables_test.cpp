/*
 * Checks the letter-case and character-class functions and the text comparisons against fixed
 * expectations. The first test pairs two strings of upper- and lower-case letters index by index
 * and checks the classes and the case mapping both ways. The second checks bytes that must keep
 * their case. The third compares pairs with both the locale-aware and the ASCII-only functions,
 * checking the sign of each result.
 */
#include "framework/core/char_tables.h"

#include <gtest/gtest.h>

namespace fw {
namespace {

TEST(CharTables, CzechLettersHaveBothCases) {
  const std::string upper = "AÁBCČDĎEÉĚFGHIÍJKLĹĽMNŇOÓÔÖŐPQRŔŘSŠŚŞTŤŢUÚŮÜŰVWXYÝZŽŹŻĄĘŁĂÂÄÇ";
  const std::string lower = "aábcčdďeéěfghiíjklĺľmnňoóôöőpqrŕřsšśştťţuúůüűvwxyýzžźżąęłăâäç";
  // The loop pairs the strings byte for byte, so both must have the same length.
  ASSERT_EQ(upper.size(), lower.size());
  for (size_t i = 0; i < upper.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(IsAnsiUpper(upper[i]));
    EXPECT_FALSE(IsAnsiLower(upper[i]));
    EXPECT_TRUE(IsAnsiLower(lower[i]));
    EXPECT_TRUE(IsAnsiAlpha(upper[i]));
    EXPECT_TRUE(IsAnsiAlpha(lower[i]));
    EXPECT_EQ(AnsiUpperChar(lower[i]), upper[i]);
    EXPECT_EQ(AnsiLowerChar(upper[i]), lower[i]);
    EXPECT_EQ(AnsiUpperChar(upper[i]), upper[i]);
  }
  EXPECT_EQ(AnsiUpperCase(lower), upper);
  EXPECT_EQ(AnsiLowerCase(upper), lower);
}

TEST(CharTables, OtherBytesKeepTheirCaseAndClass) {
  struct Case {
    char c;
    bool alpha, digit, space;
  } cases[] = {
      {'0', false, true, false},  {'9', false, true, false}, {' ', false, false, true},
      {'\t', false, false, true}, {'\r', false, false, true}, {'\xA0', false, false, true},
      {'@', false, false, false}, {'.', false, false, false}, {'ß', true, false, false},
      {'§', false, false, false}, {'€', false, false, false}, {'\0', false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c.c)));
    EXPECT_EQ(IsAnsiAlpha(c.c), c.alpha);
    EXPECT_EQ(IsAnsiDigit(c.c), c.digit);
    EXPECT_EQ(IsAnsiSpace(c.c), c.space);
    EXPECT_FALSE(IsAnsiUpper(c.c));
    EXPECT_EQ(AnsiUpperChar(c.c), c.c);
    EXPECT_EQ(AnsiLowerChar(c.c), c.c);
  }
  // ß is a small letter without a single capital: it stays.
  EXPECT_TRUE(IsAnsiLower('ß'));
}

TEST(CharTables, TextComparisons) {
  struct Case {
    std::string a, b;
    int ansi;   // sign of AnsiCompareText
    int ascii;  // sign of CompareText
  } cases[] = {
      {"", "", 0, 0},
      {"příjemce", "PŘÍJEMCE", 0, 1},
      {"Recipient", "RECIPIENT", 0, 0},
      {"abc", "abd", -1, -1},
      {"ab", "abc", -1, -1},
      {"žluť", "ŽLUŤ", 0, 1},
      {"A", "b", -1, -1},
  };
  // Maps any result to -1, 0 or 1, since only the sign is fixed, except in the -2 check below.
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " / " + c.b);
    EXPECT_EQ(sign(AnsiCompareText(c.a, c.b)), c.ansi);
    EXPECT_EQ(sign(AnsiCompareText(c.b, c.a)), -c.ansi);
    EXPECT_EQ(AnsiSameText(c.a, c.b), c.ansi == 0);
    EXPECT_EQ(sign(CompareText(c.a, c.b)), c.ascii);
    EXPECT_EQ(SameText(c.a, c.b), c.ascii == 0);
  }
  // After the same prefix "ab", the lengths 2 and 4 decide: 2 - 4 = -2.
  EXPECT_EQ(CompareText("ab", "abcd"), -2);
  // Only ASCII letters fold, so ř and í keep their case.
  EXPECT_EQ(UpperCase("příjemce@x.cz"), "PříJEMCE@X.CZ");
  EXPECT_EQ(LowerCase("PŘÍJEMCE"), "pŘÍjemce");
}

}  // namespace
}  // namespace fw
