// The speed button's images as they reach a memory device: the glyph of each
// state, the frame of each look, and the sharing of image lists between
// glyphs of one size.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "framework/ui/action.h"
#include "framework/ui/form.h"
#include "framework/ui/gdi_object.h"
#include "framework/ui/panel.h"
#include "setupkit/sk_button_glyph.h"
#include "setupkit/sk_cursors.h"
#include "setupkit/sk_speed_button.h"

namespace setupkit {
namespace {

constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kGreen = RGB(0, 128, 0);   // the canvas under the images
constexpr COLORREF kRed = RGB(255, 0, 0);

COLORREF Sys(int index) { return GetSysColor(index); }

// A 24-bit memory canvas filled with one colour.
class TCanvas {
 public:
  TCanvas(int width, int height, COLORREF fill)
      : bitmap_(Dib(width, height)), dc_(nullptr), selection_(dc_.Get(), bitmap_.Get()) {
    fw::TBrushHandle brush(CreateSolidBrush(fill));
    RECT r{0, 0, width, height};
    FillRect(dc_.Get(), &r, brush.Get());
  }
  HDC Dc() const { return dc_.Get(); }
  COLORREF At(int x, int y) const { return GetPixel(dc_.Get(), x, y); }

 private:
  static HBITMAP Dib(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof info.bmiHeader, width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  }
  fw::TBitmapHandle bitmap_;
  fw::TMemoryDC dc_;
  fw::TSelectedObject selection_;
};

// A strip of `count` 16 x 16 images on magenta. Each image has a black 4 x 4
// square at (4, 4), a red pixel at (10, 10) and a button-face pixel at
// (12, 12); image k (k > 0) also has a blue pixel at (k, 0) to tell it apart.
fw::TBitmapHandle MakeStrip(int count) {
  fw::TBitmapHandle strip(CreateCompatibleBitmap(fw::TWindowDC(nullptr).Get(), 16 * count, 16));
  fw::TMemoryDC memory(nullptr);
  fw::TSelectedObject selection(memory.Get(), strip.Get());
  HDC dc = memory.Get();
  for (int k = 0; k < count; ++k) {
    const int x0 = 16 * k;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) SetPixel(dc, x0 + x, y, kMagenta);
    for (int y = 4; y < 8; ++y)
      for (int x = 4; x < 8; ++x) SetPixel(dc, x0 + x, y, RGB(0, 0, 0));
    SetPixel(dc, x0 + 10, 10, kRed);
    SetPixel(dc, x0 + 12, 12, Sys(COLOR_BTNFACE));
    if (k > 0) SetPixel(dc, x0 + k, 0, RGB(0, 0, 255));
  }
  return strip;
}

// Draws a state's image of the glyph onto a green canvas.
std::unique_ptr<TCanvas> DrawState(TSkButtonGlyph& glyph, TButtonState state) {
  auto canvas = std::make_unique<TCanvas>(16, 16, kGreen);
  const int index = glyph.MakeStateImage(state);
  EXPECT_NE(index, -1);
  EXPECT_NE(glyph.GlyphList(), nullptr);
  if (index != -1 && glyph.GlyphList()) ImageList_Draw(glyph.GlyphList()->Handle(), index, canvas->Dc(), 0, 0, ILD_NORMAL);
  return canvas;
}

COLORREF GreyOf(COLORREF c) {
  const BYTE v = static_cast<BYTE>((77 * GetRValue(c) + 150 * GetGValue(c) + 29 * GetBValue(c)) >> 8);
  return RGB(v, v, v);
}

TEST(GlyphImages, StateImagesOfASingleImageStrip) {
  TSkButtonGlyph glyph;
  fw::TBitmapHandle strip = MakeStrip(1);
  glyph.SetSourceBitmap(strip.Get());
  ASSERT_EQ(glyph.NumGlyphs(), 1);
  EXPECT_EQ(glyph.TransparentColor(), kMagenta);

  // Up, down and exclusive: the image itself over the transparent magenta.
  for (TButtonState state : {bsUp, bsDown, bsExclusive}) {
    auto c = DrawState(glyph, state);
    SCOPED_TRACE(static_cast<int>(state));
    EXPECT_EQ(c->At(0, 0), kGreen);
    EXPECT_EQ(c->At(5, 5), RGB(0, 0, 0));
    EXPECT_EQ(c->At(10, 10), kRed);
  }
  EXPECT_EQ(glyph.MakeStateImage(bsDown), glyph.MakeStateImage(bsUp));  // shared below three images

  // Disabled: the black square embossed, shadow on a highlight copy one
  // pixel down and right; everything else transparent.
  auto d = DrawState(glyph, bsDisabled);
  EXPECT_EQ(d->At(4, 4), Sys(COLOR_BTNSHADOW));
  EXPECT_EQ(d->At(7, 7), Sys(COLOR_BTNSHADOW));
  EXPECT_EQ(d->At(8, 8), Sys(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(d->At(8, 4), kGreen);
  EXPECT_EQ(d->At(0, 0), kGreen);
  EXPECT_EQ(d->At(10, 10), kGreen);

  // Inactive: grey by brightness; transparent and button-face pixels kept.
  auto i = DrawState(glyph, bsInactive);
  EXPECT_EQ(i->At(0, 0), kGreen);
  EXPECT_EQ(i->At(5, 5), RGB(0, 0, 0));
  EXPECT_EQ(i->At(10, 10), GreyOf(kRed));
  EXPECT_EQ(i->At(12, 12), Sys(COLOR_BTNFACE));
}

TEST(GlyphImages, StripImagesServeTheirStates) {
  TSkButtonGlyph glyph;
  fw::TBitmapHandle strip = MakeStrip(5);
  glyph.SetSourceBitmap(strip.Get());
  ASSERT_EQ(glyph.NumGlyphs(), 5);
  // Image k carries its mark at (k, 0).
  for (TButtonState state : {bsDisabled, bsDown, bsExclusive, bsInactive}) {
    auto c = DrawState(glyph, state);
    EXPECT_EQ(c->At(static_cast<int>(state), 0), RGB(0, 0, 255)) << static_cast<int>(state);
    EXPECT_EQ(c->At(10, 10), kRed) << static_cast<int>(state);
  }

  // Two images: the second is the disabled one; inactive is greyed from the first.
  TSkButtonGlyph two;
  fw::TBitmapHandle pair = MakeStrip(2);
  two.SetSourceBitmap(pair.Get());
  ASSERT_EQ(two.NumGlyphs(), 2);
  EXPECT_EQ(DrawState(two, bsDisabled)->At(1, 0), RGB(0, 0, 255));
  EXPECT_EQ(DrawState(two, bsInactive)->At(10, 10), GreyOf(kRed));

  // A strip narrower than its image count has no image to make.
  TSkButtonGlyph narrow;
  fw::TBitmapHandle thin(CreateCompatibleBitmap(fw::TWindowDC(nullptr).Get(), 3, 16));
  narrow.SetSourceBitmap(thin.Get());
  narrow.SetNumGlyphs(5);
  EXPECT_EQ(narrow.MakeStateImage(bsUp), -1);
  EXPECT_EQ(narrow.GlyphList(), nullptr);
}

// A monochrome glyph (the system's arrow bitmaps are such) shows its black
// pixels and lets its white ones through, whatever its corner holds.
TEST(GlyphImages, MonochromeGlyphShowsItsBlackPixels) {
  // 7 x 9: a black arrow on white, and a black bottom row, as the system's
  // combo arrow bitmap is under Wine.
  fw::TBitmapHandle mono(CreateBitmap(7, 9, 1, 1, nullptr));
  {
    fw::TMemoryDC dc(nullptr);
    fw::TSelectedObject selection(dc.Get(), mono.Get());
    PatBlt(dc.Get(), 0, 0, 7, 9, WHITENESS);
    for (int row = 0; row < 4; ++row) PatBlt(dc.Get(), row, 3 + row, 7 - 2 * row, 1, BLACKNESS);
    PatBlt(dc.Get(), 0, 8, 7, 1, BLACKNESS);
  }
  TSkButtonGlyph glyph;
  glyph.SetSourceBitmap(mono.Get());
  EXPECT_EQ(glyph.TransparentColor(), RGB(255, 255, 255));
  auto canvas = std::make_unique<TCanvas>(16, 16, kGreen);
  const int index = glyph.MakeStateImage(bsUp);
  ASSERT_NE(index, -1);
  ImageList_Draw(glyph.GlyphList()->Handle(), index, canvas->Dc(), 0, 0, ILD_NORMAL);
  EXPECT_EQ(canvas->At(3, 4), RGB(0, 0, 0));   // the arrow
  EXPECT_EQ(canvas->At(0, 8), RGB(0, 0, 0));   // the bottom row
  EXPECT_EQ(canvas->At(0, 0), kGreen);         // white shows through
  EXPECT_EQ(canvas->At(6, 6), kGreen);

  // The system's own arrow bitmap draws some black.
  fw::TBitmapHandle arrow(LoadBitmapW(nullptr, MAKEINTRESOURCEW(32738)));
  ASSERT_TRUE(arrow);
  TSkButtonGlyph system;
  system.SetSourceBitmap(arrow.Get());
  const TSize size = system.GlyphSize();
  auto drawn = std::make_unique<TCanvas>(size.Width, size.Height, kGreen);
  const int up = system.MakeStateImage(bsUp);
  ASSERT_NE(up, -1);
  ImageList_Draw(system.GlyphList()->Handle(), up, drawn->Dc(), 0, 0, ILD_NORMAL);
  int black = 0, green = 0;
  for (int y = 0; y < size.Height; ++y)
    for (int x = 0; x < size.Width; ++x) {
      black += drawn->At(x, y) == RGB(0, 0, 0);
      green += drawn->At(x, y) == kGreen;
    }
  EXPECT_GE(black, 7);   // at least the arrow's widest row
  EXPECT_GT(green, 0);   // and its background shows through
}

TEST(GlyphCache, GlyphsOfOneSizeShareOneListFreedWithTheLast) {
  fw::TBitmapHandle strip = MakeStrip(1);
  {
    auto a = std::make_unique<TSkButtonGlyph>();
    auto b = std::make_unique<TSkButtonGlyph>();
    a->SetSourceBitmap(strip.Get());
    b->SetSourceBitmap(strip.Get());
    a->MakeStateImage(bsUp);
    b->MakeStateImage(bsUp);
    b->MakeStateImage(bsDisabled);
    ASSERT_NE(a->GlyphList(), nullptr);
    EXPECT_EQ(a->GlyphList(), b->GlyphList());
    ASSERT_NE(SharedGlyphCache(), nullptr);
    EXPECT_EQ(SharedGlyphCache()->ListCount(), 1u);
    EXPECT_EQ(a->GlyphList()->ImageCount(), 3);
    // The freed place is reused before the list grows.
    a->ReleaseImages();
    EXPECT_EQ(b->GlyphList()->ImageCount(), 2);
    a->MakeStateImage(bsUp);
    EXPECT_EQ(ImageList_GetImageCount(b->GlyphList()->Handle()), 3);
    a.reset();
    EXPECT_EQ(SharedGlyphCache()->ListCount(), 1u);
    b.reset();
  }
  EXPECT_EQ(SharedGlyphCache(), nullptr);
}

TEST(GlyphCache, AHolderWithoutImagesKeepsTheListAlive) {
  fw::TBitmapHandle strip = MakeStrip(1);
  auto a = std::make_unique<TSkButtonGlyph>();
  auto c = std::make_unique<TSkButtonGlyph>();
  a->SetSourceBitmap(strip.Get());
  c->SetSourceBitmap(strip.Get());
  a->MakeStateImage(bsUp);
  // A state with no image of its own: c takes the list but adds nothing.
  EXPECT_EQ(c->MakeStateImage(static_cast<TButtonState>(7)), -1);
  ASSERT_EQ(c->GlyphList(), a->GlyphList());
  a.reset();
  // The list c holds is still the cache's and still draws.
  ASSERT_NE(SharedGlyphCache(), nullptr);
  EXPECT_EQ(SharedGlyphCache()->ListCount(), 1u);
  EXPECT_EQ(DrawState(*c, bsUp)->At(5, 5), RGB(0, 0, 0));
  c.reset();
  EXPECT_EQ(SharedGlyphCache(), nullptr);
}

// ---------------------------------------------------------------- frames

class ButtonFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    fw::TFormCreateArgs args;
    args.caption = "Tlačítka";
    form_ = std::make_unique<fw::TForm>(args);
    TSkSpeedButtonCreateArgs b;
    b.parent = form_->Handle();
    button_ = std::make_unique<TSkSpeedButton>(b);
  }
  std::unique_ptr<TCanvas> Paint() {
    auto c = std::make_unique<TCanvas>(25, 25, kGreen);
    button_->PaintTo(c->Dc());
    return c;
  }
  std::unique_ptr<fw::TForm> form_;
  std::unique_ptr<TSkSpeedButton> button_;
};

TEST_F(ButtonFrame, RaisedSunkenFlatAndExclusive) {
  const COLORREF frame = Sys(COLOR_WINDOWFRAME), light = Sys(COLOR_BTNHIGHLIGHT), shadow = Sys(COLOR_BTNSHADOW),
                 face = Sys(COLOR_BTNFACE);
  // Up: highlight over window frame, then face over shadow.
  auto up = Paint();
  EXPECT_EQ(up->At(0, 0), light);
  EXPECT_EQ(up->At(0, 12), light);
  EXPECT_EQ(up->At(12, 0), light);
  EXPECT_EQ(up->At(24, 12), frame);
  EXPECT_EQ(up->At(12, 24), frame);
  EXPECT_EQ(up->At(0, 24), frame);   // the bottom-left corner is the second colour
  EXPECT_EQ(up->At(1, 1), face);
  EXPECT_EQ(up->At(23, 12), shadow);
  EXPECT_EQ(up->At(12, 23), shadow);
  EXPECT_EQ(up->At(12, 12), face);

  // Down in a group (exclusive): window frame over highlight, shadow over
  // face, and the face dithered in face and highlight.
  button_->SetGroupIndex(1);
  button_->SetDown(true);
  ASSERT_EQ(button_->State(), bsExclusive);
  auto down = Paint();
  EXPECT_EQ(down->At(0, 12), frame);
  EXPECT_EQ(down->At(24, 12), light);
  EXPECT_EQ(down->At(1, 12), shadow);
  EXPECT_EQ(down->At(23, 12), face);
  const COLORREF p1 = down->At(2, 2), p2 = down->At(3, 2), p3 = down->At(3, 3);
  EXPECT_NE(p1, p2);
  EXPECT_EQ(p1, p3);
  EXPECT_TRUE((p1 == face && p2 == light) || (p1 == light && p2 == face));

  // Flat without the mouse over it: no frame at all.
  button_->SetAllowAllUp(true);
  button_->SetDown(false);
  ASSERT_EQ(button_->State(), bsUp);
  button_->SetFlat(true);
  auto flat = Paint();
  EXPECT_EQ(flat->At(0, 0), face);
  EXPECT_EQ(flat->At(24, 24), face);

  // Old look, up: window frame all round, then highlight over shadow.
  button_->SetFlat(false);
  button_->SetStyle(TButtonStyle::bsWin31);
  auto old = Paint();
  EXPECT_EQ(old->At(0, 12), frame);
  EXPECT_EQ(old->At(1, 12), light);
  EXPECT_EQ(old->At(23, 12), shadow);
}

TEST_F(ButtonFrame, GlyphFollowsTheButtonState) {
  fw::TBitmapHandle strip = MakeStrip(1);
  button_->SetGlyph(strip.Get());
  button_->SetMargin(-2);           // ignored
  EXPECT_EQ(button_->Margin(), -1);
  button_->SetNumGlyphs(9);
  EXPECT_EQ(button_->NumGlyphs(), 5);
  button_->SetNumGlyphs(1);
  // The face inside the two rings and the one-pixel gap is (3, 3)-(22, 22);
  // the 16 x 16 glyph is centred in it at (4, 4), so its black square lands
  // at (8, 8)-(11, 11) and its red pixel at (14, 14).
  auto up = Paint();
  EXPECT_EQ(up->At(9, 9), RGB(0, 0, 0));
  EXPECT_EQ(up->At(14, 14), kRed);
  EXPECT_EQ(up->At(4, 4), Sys(COLOR_BTNFACE));   // transparent corner

  button_->SetEnabled(false);
  auto disabled = Paint();
  EXPECT_EQ(button_->State(), bsDisabled);
  EXPECT_EQ(disabled->At(8, 8), Sys(COLOR_BTNSHADOW));
  EXPECT_EQ(disabled->At(12, 12), Sys(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(disabled->At(14, 14), Sys(COLOR_BTNFACE));

  button_->SetEnabled(true);
  button_->SetFlat(true);   // no mouse over it: the grey image
  auto inactive = Paint();
  EXPECT_EQ(inactive->At(14, 14), GreyOf(kRed));
  EXPECT_EQ(inactive->At(0, 0), Sys(COLOR_BTNFACE));   // no frame
}

// The drop-down arrow stands 3 pixels right of the caption it follows, and
// in the middle of a button without glyph and caption.
TEST(GlyphImages, DropArrowBesideTheCaption) {
  TSkButtonGlyph glyph;
  fw::TBitmapHandle strip = MakeStrip(1);
  glyph.SetSourceBitmap(strip.Get());
  TCanvas c(120, 30, Sys(COLOR_BTNFACE));
  fw::TSelectedObject font(c.Dc(), fw::DefaultFont());
  const TRect r = glyph.Render(c.Dc(), {0, 0, 120, 30}, "Nabídka", TButtonLayout::blGlyphLeft, -1, 1, bsUp, true,
                               DT_CENTER);
  // The caption rectangle holds the caption only.
  SIZE text{};
  GetTextExtentPoint32W(c.Dc(), L"Nabídka", 7, &text);
  EXPECT_EQ(RectWidthOf(r), text.cx);
  // The arrow's top row: 7 pixels from right + 3, one above the middle.
  const COLORREF arrow = Sys(COLOR_BTNTEXT);
  const int y = r.Top + RectHeightOf(r) / 2 - 1;
  EXPECT_EQ(c.At(r.Right + 2, y), Sys(COLOR_BTNFACE));
  for (int x = r.Right + 3; x < r.Right + 10; ++x) EXPECT_EQ(c.At(x, y), arrow) << x;
  EXPECT_EQ(c.At(r.Right + 10, y), Sys(COLOR_BTNFACE));
  EXPECT_EQ(c.At(r.Right + 6, y + 2), arrow);   // the tip

  TSkButtonGlyph empty;
  TCanvas e(25, 25, Sys(COLOR_BTNFACE));
  const TRect none = empty.Render(e.Dc(), {0, 0, 25, 25}, "", TButtonLayout::blGlyphTop, -1, 1, bsUp, true, DT_CENTER);
  EXPECT_EQ(RectWidthOf(none), 0);
  EXPECT_EQ(RectHeightOf(none), 0);
  for (int x = 9; x < 16; ++x) EXPECT_EQ(e.At(x, 11), arrow) << x;
  EXPECT_EQ(e.At(12, 14), arrow);
}

// A list of 16 x 16 images; image 0 is a red 4 x 4 square at (4, 4) on
// transparent fuchsia.
std::unique_ptr<fw::TImageList> RedSquareList() {
  auto list = std::make_unique<fw::TImageList>(16, 16);
  TCanvas picture(16, 16, kMagenta);
  fw::TBrushHandle red(CreateSolidBrush(kRed));
  RECT square{4, 4, 8, 8};
  FillRect(picture.Dc(), &square, red.Get());
  HBITMAP bitmap = static_cast<HBITMAP>(GetCurrentObject(picture.Dc(), OBJ_BITMAP));
  fw::TBitmapHandle copy(static_cast<HBITMAP>(CopyImage(bitmap, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  EXPECT_EQ(list->AddMasked(copy.Get(), kMagenta), 0);
  return list;
}

// A glyph drawn from an image list: the list's own image, embossed when
// disabled, grey when inactive; the glyph's images of it are kept in the
// shared lists.
TEST(GlyphImages, ImageListGlyphInEveryState) {
  auto images = RedSquareList();
  TSkButtonGlyph glyph;
  auto render = [&](TButtonState state) {
    auto c = std::make_unique<TCanvas>(24, 24, kGreen);
    // No caption: the glyph is centred, at (4, 4).
    const TRect r = glyph.RenderEx(c->Dc(), {0, 0, 24, 24}, "", TButtonLayout::blGlyphTop, -1, 1, false,
                                   images->Handle(), 0, state, DT_CENTER);
    EXPECT_EQ(RectWidthOf(r), 0);
    return c;
  };
  auto up = render(bsUp);
  EXPECT_EQ(up->At(9, 9), kRed);
  EXPECT_EQ(up->At(4, 4), kGreen);
  auto disabled = render(bsDisabled);
  EXPECT_EQ(disabled->At(8, 8), Sys(COLOR_BTNSHADOW));
  EXPECT_EQ(disabled->At(12, 12), Sys(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(disabled->At(4, 4), kGreen);
  auto inactive = render(bsInactive);
  EXPECT_EQ(inactive->At(9, 9), GreyOf(kRed));
  EXPECT_EQ(inactive->At(4, 4), kGreen);
  ASSERT_NE(glyph.GlyphList(), nullptr);
  EXPECT_EQ(glyph.GlyphList()->ImageCount(), 1);   // the grey image

  // An index outside the list: the strip (here none) is drawn instead.
  auto none = std::make_unique<TCanvas>(24, 24, kGreen);
  glyph.RenderEx(none->Dc(), {0, 0, 24, 24}, "", TButtonLayout::blGlyphTop, -1, 1, false, images->Handle(), 3, bsUp,
                 DT_CENTER);
  EXPECT_EQ(none->At(9, 9), kGreen);

  // Every state's own image of the list.
  TSkButtonGlyph made;
  EXPECT_EQ(made.MakeListImage(bsUp, nullptr, 0), -1);
  for (TButtonState state : {bsUp, bsDisabled, bsExclusive, bsInactive}) {
    SCOPED_TRACE(static_cast<int>(state));
    const int index = made.MakeListImage(state, images->Handle(), 0);
    ASSERT_NE(index, -1);
    TCanvas c(16, 16, kGreen);
    ImageList_Draw(made.GlyphList()->Handle(), index, c.Dc(), 0, 0, ILD_NORMAL);
    EXPECT_EQ(c.At(0, 0), kGreen);
    const COLORREF expected = state == bsDisabled ? Sys(COLOR_BTNSHADOW) : state == bsInactive ? GreyOf(kRed) : kRed;
    EXPECT_EQ(c.At(5, 5), expected);
  }
  EXPECT_EQ(made.MakeListImage(bsDown, images->Handle(), 0), made.MakeListImage(bsUp, images->Handle(), 0));
}

// A button linked to an action takes its caption, hint, state and image, and
// executes it when clicked.
TEST_F(ButtonFrame, ActionGivesCaptionStateImageAndClick) {
  auto images = RedSquareList();
  auto action = std::make_unique<fw::TCustomAction>();
  int executed = 0;
  action->SetCaption("&Uložit");
  action->SetHint("Uložit|Uloží vše");
  action->SetChecked(true);
  action->SetImages(images.get());
  action->SetImageIndex(0);
  action->OnExecute = [&] { ++executed; };
  button_->SetGroupIndex(1);
  button_->SetAction(action.get());
  EXPECT_EQ(button_->Text(), "&Uložit");
  EXPECT_EQ(button_->Hint(), "Uložit|Uloží vše");
  EXPECT_TRUE(button_->Down());
  // The image became the glyph, fuchsia transparent.
  EXPECT_EQ(button_->ButtonGlyph().GlyphSize(), (TSize{16, 16}));
  EXPECT_EQ(button_->ButtonGlyph().TransparentColor(), kMagenta);
  auto glyph = DrawState(button_->ButtonGlyph(), bsUp);
  EXPECT_EQ(glyph->At(5, 5), kRed);
  EXPECT_EQ(glyph->At(0, 0), kGreen);

  // Later changes of the action reach the button.
  action->SetEnabled(false);
  EXPECT_FALSE(button_->Enabled());
  action->SetEnabled(true);
  action->SetCaption("Jinak");
  EXPECT_EQ(button_->Text(), "Jinak");

  SendMessageW(button_->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(executed, 1);
  action->SetEnabled(false);
  button_->Click();   // a disabled action does nothing
  EXPECT_EQ(executed, 1);
  action->SetEnabled(true);
  bool own = false;
  button_->onClick = [&] { own = true; };
  button_->Click();   // the button's own handler takes the click
  EXPECT_TRUE(own);
  EXPECT_EQ(executed, 1);

  action.reset();
  EXPECT_EQ(button_->Action(), nullptr);
}

// The caption's alignment within its rectangle shows with lines of unequal
// width; right-to-left reading swaps left and right.
TEST_F(ButtonFrame, CaptionLinesFollowTheAlignment) {
  button_->SetBounds(0, 0, 90, 50);
  button_->SetText("WWWWWW\r\nnn");
  struct Case {
    TAlignment alignment;
    TBiDiMode bidi;
    int edge;   // 0: lines start together, 1: end together, 2: centred
  };
  const Case cases[] = {
      {TAlignment::taLeftJustify, TBiDiMode::bdLeftToRight, 0},
      {TAlignment::taRightJustify, TBiDiMode::bdLeftToRight, 1},
      {TAlignment::taCenter, TBiDiMode::bdLeftToRight, 2},
      {TAlignment::taLeftJustify, TBiDiMode::bdRightToLeft, 1},
      {TAlignment::taRightJustify, TBiDiMode::bdRightToLeft, 0},
      {TAlignment::taLeftJustify, TBiDiMode::bdRightToLeftNoAlign, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.alignment) << "/" << static_cast<int>(c.bidi));
    button_->SetAlignment(c.alignment);
    button_->SetBiDiMode(c.bidi);
    TCanvas canvas(90, 50, kGreen);
    button_->PaintTo(canvas.Dc());
    // The text's extent per line: rows with anything but the face (the
    // text may be smoothed), split at the gap.
    int line = -1, lastRow = -10;
    int minX[2] = {1000, 1000}, maxX[2] = {-1, -1};
    const COLORREF face = Sys(COLOR_BTNFACE);
    for (int y = 4; y < 46; ++y) {
      bool any = false;
      for (int x = 4; x < 86; ++x) {
        if (canvas.At(x, y) == face) continue;
        if (!any && y > lastRow + 1) ++line;
        any = true;
        if (line > 1) break;
        minX[line] = std::min(minX[line], x);
        maxX[line] = std::max(maxX[line], x);
      }
      if (any) lastRow = y;
    }
    ASSERT_EQ(line, 1);
    ASSERT_GT(maxX[0] - minX[0], maxX[1] - minX[1] + 10);
    if (c.edge == 0) {
      EXPECT_NEAR(minX[1], minX[0], 1);
    } else if (c.edge == 1) {
      EXPECT_NEAR(maxX[1], maxX[0], 1);
    } else {
      EXPECT_NEAR(minX[1] + maxX[1], minX[0] + maxX[0], 2);
    }
  }
}

// The caption is drawn in the button's font, the form's until one is set.
TEST_F(ButtonFrame, CaptionTakesTheButtonsFont) {
  button_->SetBounds(0, 0, 90, 30);
  button_->SetText("Tučně");
  auto inked = [this] {
    TCanvas c(90, 30, kGreen);
    button_->PaintTo(c.Dc());
    int n = 0;
    for (int y = 4; y < 26; ++y)
      for (int x = 4; x < 86; ++x) n += c.At(x, y) != Sys(COLOR_BTNFACE);
    return n;
  };
  EXPECT_EQ(button_->Font(), fw::DefaultFont());
  const int normal = inked();
  button_->SetFont(fw::DefaultFont(true));
  EXPECT_GT(inked(), normal);
  button_->SetFont(nullptr);
  EXPECT_EQ(inked(), normal);
}

// A change of the system colours reaches the buttons of a form: their
// images are made again in the new colours.
TEST_F(ButtonFrame, SystemColourChangeDropsTheImages) {
  fw::TBitmapHandle strip = MakeStrip(1);
  button_->SetGlyph(strip.Get());
  Paint();
  ASSERT_NE(button_->ButtonGlyph().GlyphList(), nullptr);
  SendMessageW(form_->Handle(), WM_SYSCOLORCHANGE, 0, 0);
  EXPECT_EQ(button_->ButtonGlyph().GlyphList(), nullptr);
}

// A graphic control of the test that paints itself red and notes whether it
// was painting a copy for a control above it.
class TRedSpot : public fw::TWindow {
 public:
  TRedSpot(fw::TWinControl& parent, int left, int top) {
    CreateOwnWindowOfClass(L"SkTestRedSpot", 0, WS_CHILD | WS_VISIBLE, "", parent.Handle(), left, top, 6, 6);
    PlaceAsGraphicControl();
  }
  bool IsGraphicControl() const override { return true; }
  bool sawCopy = false;

 protected:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_PRINTCLIENT) {
      sawCopy = PaintingCopy();
      RECT r{0, 0, 6, 6};
      fw::TBrushHandle red(CreateSolidBrush(kRed));
      FillRect(reinterpret_cast<HDC>(wParam), &r, red.Get());
      return 0;
    }
    return TWindow::WndProc(message, wParam, lParam);
  }
};

// A transparent button shows its parent's background and painting, and the
// graphic controls beneath it, not those above it.
TEST(TransparentButton, ShowsTheParentAndTheGraphicControlsBeneathIt) {
  fw::TFormCreateArgs args;
  args.caption = "Průhledné";
  fw::TForm form(args);
  constexpr COLORREF kBlue = RGB(0, 0, 200);
  fw::TPanel panel({&form, fw::TAlign::alNone, 0, 0, 200, 100, kBlue, fw::TBevelCut::bvRaised, ""});
  TRedSpot beneath(panel, 10, 10);
  TSkSpeedButtonCreateArgs b;
  b.parent = panel.Handle();
  b.width = 40;
  b.height = 40;
  TSkSpeedButton button(b);
  TRedSpot above(panel, 30, 30);
  button.SetTransparent(true);
  button.SetFlat(true);   // no frame while the mouse is elsewhere

  TCanvas c(40, 40, kGreen);
  button.PaintTo(c.Dc());
  EXPECT_EQ(c.At(0, 0), Sys(COLOR_BTNHIGHLIGHT));   // the panel's raised edge
  EXPECT_EQ(c.At(5, 5), kBlue);                     // the panel's colour
  EXPECT_EQ(c.At(12, 12), kRed);                    // the control beneath
  EXPECT_TRUE(beneath.sawCopy);
  EXPECT_FALSE(beneath.PaintingCopy());
  EXPECT_EQ(c.At(32, 32), kBlue);                   // not the one above
  EXPECT_FALSE(above.sawCopy);
  EXPECT_FALSE(panel.PaintingCopy());
}

}  // namespace
}  // namespace setupkit

namespace setupkit {
namespace {

// The kit's own images, as every program that links the widgets has them.
TEST(KitResources, FolderGlyphAndCursorsLoadByName) {
  fw::TBitmapHandle glyph(static_cast<HBITMAP>(
      LoadImageW(GetModuleHandleW(nullptr), L"FEDITBMP", IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  ASSERT_TRUE(glyph);
  BITMAP info{};
  GetObjectW(glyph.Get(), sizeof info, &info);
  EXPECT_EQ(info.bmWidth, 14);
  EXPECT_EQ(info.bmHeight, 12);
  EXPECT_EQ(info.bmBitsPixel, 4);
  // Magenta all round: the transparent colour the glyph takes.
  {
    fw::TMemoryDC dc(nullptr);
    fw::TSelectedObject selection(dc.Get(), glyph.Get());
    EXPECT_EQ(GetPixel(dc.Get(), 0, 11), kMagenta);
    EXPECT_EQ(GetPixel(dc.Get(), 13, 0), kMagenta);
  }

  // Entered in the cursor table under their ids, with their hot spots.
  RegisterKitCursors();
  struct {
    int id;
    DWORD hotX, hotY;
  } cursors[] = {{HandCursorId, 6, 16}, {DragCursorId, 15, 16}};
  for (const auto& c : cursors) {
    HCURSOR cursor = ScreenCursor(c.id);
    ASSERT_NE(cursor, nullptr);
    ICONINFO icon{};
    ASSERT_TRUE(GetIconInfo(cursor, &icon));
    EXPECT_FALSE(icon.fIcon);
    EXPECT_EQ(icon.xHotspot, c.hotX);
    EXPECT_EQ(icon.yHotspot, c.hotY);
    if (icon.hbmMask) DeleteObject(icon.hbmMask);
    if (icon.hbmColor) DeleteObject(icon.hbmColor);
  }
}

}  // namespace
}  // namespace setupkit
