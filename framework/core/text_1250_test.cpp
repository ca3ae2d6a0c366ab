#include "framework/core/text_1250.h"

#include <gtest/gtest.h>

namespace fw {
namespace {

TEST(Text1250, CzechLiteralsAreStoredAs1250) {
  // The build compiles narrow literals to 1250: one byte per Czech letter.
  const std::string word = "žluťoučký";
  ASSERT_EQ(word.size(), 9u);
  EXPECT_EQ(static_cast<unsigned char>(word[0]), 0x9E);
  EXPECT_EQ(static_cast<unsigned char>(word[3]), 0x9D);
}

TEST(Text1250, ConvertsToUtf16AndBack) {
  struct Case {
    std::string ansi;
    std::u16string wide;
  } cases[] = {
      {"", u""},
      {"Pracuji...", u"Pracuji..."},
      {"Příliš žluťoučký kůň úpěl ďábelské ódy", u"Příliš žluťoučký kůň úpěl ďábelské ódy"},
      {"PŘÍJEMCE € „uvozovky“", u"PŘÍJEMCE € „uvozovky“"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WideFrom1250(c.ansi), c.wide);
    EXPECT_EQ(Cp1250FromWide(c.wide), c.ansi);
  }
}

TEST(Text1250, EveryByteRoundTrips) {
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(Cp1250FromWide(WideFrom1250(all)), all);
}

TEST(Text1250, CharactersOutside1250BecomeQuestionMarks) {
  EXPECT_EQ(Cp1250FromWide(u"a\u4E2Db"), "a?b");
}

// A UTF-16 text comes back unchanged through UTF-8, pairs and lone halves
// of surrogate pairs alike.
TEST(Text1250, Utf16RoundTripsThroughUtf8) {
  struct Case {
    std::u16string wide;
    std::string utf8;
  } cases[] = {
      {u"žluť", "\xC5\xBElu\xC5\xA5"},
      {u"\u4E2D", "\xE4\xB8\xAD"},
      {std::u16string{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
      {std::u16string{u'a', 0xD83D, u'b'}, "a\xED\xA0\xBD" "b"},
      {std::u16string{0xDE00, 0xD83D}, "\xED\xB8\x80\xED\xA0\xBD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8FromUtf16(c.wide), c.utf8);
    EXPECT_EQ(Utf16FromUtf8(c.utf8), c.wide);
  }
  EXPECT_EQ(Utf16FromUtf8("a\xFF\xC5"), u"a??");
  // Overlong forms of NUL, CR and '/' and a code point beyond Unicode.
  EXPECT_EQ(Utf16FromUtf8("\xC0\x80\xC0\x8D\xE0\x80\xAF\xF4\x90\x80\x80"), u"???????????");
  EXPECT_EQ(Cp1250FromUtf8("\xC5\xBE\xF0\x9F\x98\x80\xFF"), "\x9E??");
}

}  // namespace
}  // namespace fw
