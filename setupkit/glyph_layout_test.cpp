#include "setupkit/glyph_layout.h"

#include <gtest/gtest.h>

namespace setupkit {

void PrintTo(const TRect& r, std::ostream* os) { *os << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")"; }
void PrintTo(const TPoint& p, std::ostream* os) { *os << "(" << p.X << ", " << p.Y << ")"; }

namespace {

// Every character is 5 pixels wide and a line 13 high, as a fixed font.
int32_t Width(std::string_view text) { return static_cast<int32_t>(text.size()) * 5; }
TSize Measure(std::string_view text, int32_t, bool) { return {Width(text), 13}; }

TGlyphLayout Lay(const TGlyphLayoutArgs& args) { return ComputeGlyphLayout(args, Width, Measure); }

TEST(GlyphLayout, PlacesGlyphAndCaptionByLayoutMarginAndSpacing) {
  struct Case {
    TButtonLayout layout;
    int32_t margin, spacing;
    bool popup;
    TPoint glyph;
    TRect caption;
  };
  using L = TButtonLayout;
  // Client 76 x 40 at (0, 0); glyph 16 x 16; caption "abcdef" = 30 x 13.
  const Case cases[] = {
      {L::blGlyphLeft, -1, -1, false, {10, 12}, {36, 14, 66, 27}},      // thirds of the free room
      {L::blGlyphLeft, -1, 4, false, {13, 12}, {33, 14, 63, 27}},       // centred block
      {L::blGlyphLeft, 2, -1, false, {2, 12}, {32, 14, 62, 27}},        // caption centred in the rest
      {L::blGlyphLeft, 3, 2, false, {3, 12}, {21, 14, 51, 27}},
      {L::blGlyphRight, 3, 2, false, {57, 12}, {25, 14, 55, 27}},
      {L::blGlyphTop, -1, -1, false, {30, 3}, {23, 22, 53, 35}},
      {L::blGlyphTop, 4, 1, false, {30, 4}, {23, 21, 53, 34}},
      {L::blGlyphBottom, 4, 1, false, {30, 20}, {23, 6, 53, 19}},
      {L::blGlyphLeft, 3, 2, true, {3, 12}, {21, 14, 51, 27}},          // arrow room beside the caption
      {L::blGlyphTop, 4, 1, true, {27, 4}, {23, 21, 53, 34}},           // arrow room beside the glyph
  };
  for (const Case& c : cases) {
    TGlyphLayoutArgs a;
    a.client = {0, 0, 76, 40};
    a.glyph = {16, 16};
    a.caption = "abcdef";
    a.layout = c.layout;
    a.margin = c.margin;
    a.spacing = c.spacing;
    a.popupMark = c.popup;
    const TGlyphLayout l = Lay(a);
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.layout) << " m" << c.margin << " s" << c.spacing << " p"
                                    << c.popup);
    EXPECT_EQ(l.glyphPos, c.glyph);
    EXPECT_EQ(l.captionRect, c.caption);
    EXPECT_EQ(l.caption, "abcdef");
  }
}

TEST(GlyphLayout, ArrowRoomWidensTheLayoutNotTheCaption) {
  // Glyph on the left, a 30-pixel caption: the caption keeps its own width
  // and the arrow stands 3 pixels right of it.
  TGlyphLayoutArgs a;
  a.client = {0, 0, 76, 40};
  a.glyph = {16, 16};
  a.caption = "abcdef";
  a.layout = TButtonLayout::blGlyphLeft;
  a.margin = 3;
  a.spacing = 2;
  a.popupMark = true;
  const TGlyphLayout l = Lay(a);
  EXPECT_EQ(l.captionRect, (TRect{21, 14, 51, 27}));
  EXPECT_EQ(DropArrowPos(a, l, {16, 16}, true), (TPoint{54, 20}));

  // Centred: the nine pixels count in the block that is centred.
  a.margin = -1;
  a.spacing = 1;
  const TGlyphLayout c = Lay(a);
  EXPECT_EQ(c.glyphPos.X, 38 - (16 + 1 + 30 + 9) / 2);
  EXPECT_EQ(RectWidthOf(c.captionRect), 30);
}

TEST(GlyphLayout, MovesWithTheClientRectangle) {
  TGlyphLayoutArgs a;
  a.client = {5, 7, 81, 47};
  a.glyph = {16, 16};
  a.caption = "abcdef";
  a.layout = TButtonLayout::blGlyphLeft;
  a.spacing = -1;
  const TGlyphLayout l = Lay(a);
  EXPECT_EQ(l.glyphPos, (TPoint{15, 19}));
  EXPECT_EQ(l.captionRect.Left, 41);
}

TEST(GlyphLayout, EmptyCaptionAndLongCaption) {
  TGlyphLayoutArgs a;
  a.client = {0, 0, 25, 25};
  a.popupMark = true;
  a.layout = TButtonLayout::blGlyphTop;
  TGlyphLayout l = Lay(a);
  EXPECT_EQ(l.caption, "");
  // No glyph, no caption: an empty rectangle, and the arrow stands in the
  // middle of the button.
  EXPECT_EQ(RectWidthOf(l.captionRect), 0);
  EXPECT_EQ(RectHeightOf(l.captionRect), 0);
  EXPECT_EQ(DropArrowPos(a, l, {}, false), (TPoint{9, 12}));

  a.caption = "abcdefghijkl";  // 60 px in a 25 px room
  a.popupMark = false;
  l = Lay(a);
  EXPECT_EQ(l.caption, "ab...");
  EXPECT_EQ(RectWidthOf(l.captionRect), 25);
}

TEST(GlyphLayout, FitCaptionShortensEachLine) {
  EXPECT_EQ(FitCaption("abcdefgh\r\nab  \r\n", false, Width, 30), "abc...\r\nab");
  EXPECT_EQ(FitCaption("abcdefgh", true, Width, 30), "abcdefgh");
  EXPECT_EQ(FitCaption(std::string(300, 'x'), true, Width, 30).size(), 255u);
}

TEST(GlyphImages, GreyColorAndImageCount) {
  const TRgb face = RgbOf(192, 192, 192);
  EXPECT_EQ(GreyColor(clFuchsiaRgb, clFuchsiaRgb, face), clFuchsiaRgb);
  EXPECT_EQ(GreyColor(face, clFuchsiaRgb, face), face);
  EXPECT_EQ(GreyColor(RgbOf(255, 0, 0), clFuchsiaRgb, face), RgbOf(76, 76, 76));
  EXPECT_EQ(GreyColor(RgbOf(10, 200, 40), clFuchsiaRgb, face), RgbOf(124, 124, 124));

  EXPECT_EQ(GlyphCountFor(64, 16, 1), 4);
  EXPECT_EQ(GlyphCountFor(96, 16, 3), 1);   // six images: more than a strip holds
  EXPECT_EQ(GlyphCountFor(20, 16, 3), 3);
  EXPECT_EQ(GlyphCountFor(0, 0, 2), 2);
}

TEST(GlyphImages, FreedPlacesAreReusedBeforeTheListGrows) {
  TIndexBook book;
  bool grew = false;
  EXPECT_EQ(book.Take(grew), 0);
  EXPECT_TRUE(grew);
  EXPECT_EQ(book.Take(grew), 1);
  book.Free(0);
  book.Free(0);   // twice: no effect
  book.Free(7);   // never taken
  EXPECT_EQ(book.Count(), 1);
  EXPECT_EQ(book.Take(grew), 0);
  EXPECT_FALSE(grew);
  EXPECT_EQ(book.Take(grew), 2);
  EXPECT_EQ(book.Count(), 3);
}

}  // namespace
}  // namespace setupkit
