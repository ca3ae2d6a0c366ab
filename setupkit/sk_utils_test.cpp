/*
 * Table-driven tests of the window-free helpers, each case run through one function. The delimited
 * reader is walked step by step across whole texts. The shortener is measured with a width of one
 * pixel per character. The placement routines are checked on a 1024 x 768 screen.
 */
#include "setupkit/sk_utils.h"

#include <gtest/gtest.h>

#include <vector>

namespace setupkit {
namespace {

TEST(ExtractDelimited, WalksASplitTextIncludingEmptyParts) {
  struct Step {
    std::string part;
    int32_t posAfter;
  };
  struct Case {
    std::string text;
    std::vector<Step> steps;
  } cases[] = {
      {"a;;b", {{"a", 3}, {"", 4}, {"b", 5}}},
      {"a;", {{"a", 3}}},
      {";x", {{"", 2}, {"x", 3}}},
      {"abc", {{"abc", 4}}},
      {"C:\\A;D:\\B", {{"C:\\A", 6}, {"D:\\B", 10}}},
  };
  for (const Case& c : cases) {
    int32_t pos = 1;
    for (const Step& s : c.steps) {
      // The same pos is carried from step to step, just as a caller's loop does.
      EXPECT_EQ(ExtractDelimited(c.text, pos, TCharSet(";")), s.part) << c.text;
      EXPECT_EQ(pos, s.posAfter) << c.text;
    }
    // Every walk must end with pos past the text, the condition callers loop on.
    EXPECT_GT(pos, static_cast<int32_t>(c.text.size())) << c.text;
  }
}

TEST(ExtractDelimited, PositionOutsideTheText) {
  int32_t pos = 9;
  // 9 lies past "ab", so the scan never starts and pos stays unchanged.
  EXPECT_EQ(ExtractDelimited("ab", pos, TCharSet(";")), "");
  EXPECT_EQ(pos, 9);
  pos = 0;  // taken as the first character rather than read before the text
  EXPECT_EQ(ExtractDelimited("ab;c", pos, TCharSet(";")), "ab");
  EXPECT_EQ(pos, 4);
}

TEST(ShortenTextToWidth, CutsOneCharacterPerStepDownToTheEllipsis) {
  // One pixel per character makes the steps visible.
  const TTextWidth width = [](std::string_view s) { return static_cast<int32_t>(s.size()); };
  struct Case {
    std::string text;
    int32_t max;
    std::string expected;
  } cases[] = {
      {"abcdef", 6, "abcdef"},  // fits: unchanged
      {"abcdef", 5, "ab..."},   // the first form keeps length - 2
      {"abcdef", 4, "a..."},
      {"abcdef", 0, "..."},     // nothing fits: the ellipsis alone
      {"x", 0, "..."},
      {"", 0, ""},
  };
  // For max 5 the loop tries "abcd..." (7) and then "abc..." (6), before "ab..." (5) fits.
  for (const Case& c : cases) EXPECT_EQ(ShortenTextToWidth(c.text, width, c.max), c.expected) << c.text << " " << c.max;
}

TEST(ScreenPlacement, RectanglesAreMovedOntoTheScreen) {
  struct Case {
    TRect in, out;
  } cases[] = {
      {{10, 10, 110, 60}, {10, 10, 110, 60}},
      {{900, 700, 1100, 800}, {824, 668, 1024, 768}},
      {{-20, -5, 80, 45}, {0, 0, 100, 50}},
      {{-10, 0, 1100, 50}, {0, 0, 1110, 50}},  // wider than the screen: left edge stays on it
  };
  // In the second case Right 1100 exceeds 1024 by 76, so Left moves from 900 to 824. Bottom 800
  // exceeds 768 by 32, so Top moves from 700 to 668.
  for (const Case& c : cases) {
    TRect r = c.in;
    FitRectToScreenSize(r, 1024, 768);
    EXPECT_EQ(r, c.out);
  }
  int32_t x = 0, y = 0;
  // (1024 - 301) / 2 = 723 / 2, which truncates to 361. (768 - 200) / 2 is 284.
  CenteredOrigin(1024, 768, 301, 200, x, y);
  EXPECT_EQ(x, 361);
  EXPECT_EQ(y, 284);
  // (1024 - 1500) / 2 is -238, which is raised to 0. y is still (768 - 100) / 2 = 334.
  CenteredOrigin(1024, 768, 1500, 100, x, y);  // wider than the screen
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 334);
}

TEST(MinMax, EqualArgumentsAndRectangleSizes) {
  EXPECT_EQ(MaxOf(3, 3), 3);
  EXPECT_EQ(MinOf(-2, 5), -2);
  EXPECT_EQ(MaxOf(-2, 5), 5);
  EXPECT_EQ(RectWidthOf({5, 6, 15, 26}), 10);
  EXPECT_EQ(RectHeightOf({5, 6, 15, 26}), 20);
}

}  // namespace
}  // namespace setupkit
