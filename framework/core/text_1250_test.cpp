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

}  // namespace
}  // namespace fw
