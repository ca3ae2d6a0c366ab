/*
 * Button-face geometry and image-list bookkeeping computed without a window. ComputeGlyphLayout
 * works out the room left for the caption, fits it with FitCaption, measures it through the
 * caller's callback, resolves a -1 margin or spacing and then places glyph and caption relative to
 * args.client. DropArrowPos only reads a layout that ComputeGlyphLayout returned for the same
 * args. TIndexBook keeps one flag per place, and count_ always equals the number of set flags.
 */
#include "setupkit/glyph_layout.h"

namespace setupkit {

TRgb GreyColor(TRgb color, TRgb transparent, TRgb buttonFace) {
  // Drops the top byte, so colours that differ only there compare equal.
  color &= 0xFFFFFFu;
  if (color == (transparent & 0xFFFFFFu) || color == (buttonFace & 0xFFFFFFu)) return color;
  const uint32_t r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
  // The weights sum to 256, so white stays 255; pure red gives 77*255>>8 = 76.
  const uint8_t v = static_cast<uint8_t>((77 * r + 150 * g + 29 * b) >> 8);
  return RgbOf(v, v, v);
}

int GlyphCountFor(int width, int height, int current) {
  if (width <= 0 || height <= 0 || width % height != 0) return current;
  const int n = width / height;
  // More than five images counts as one, e.g. 96/16 = 6 gives 1.
  return n > 5 ? 1 : n;
}

int TIndexBook::Take(bool& grew) {
  // Scans from the lowest place, so a freed place is handed out again before the list grows.
  for (size_t i = 0; i < used_.size(); ++i) {
    if (!used_[i]) {
      used_[i] = true;
      ++count_;
      grew = false;
      return static_cast<int>(i);
    }
  }
  used_.push_back(true);
  ++count_;
  grew = true;
  return static_cast<int>(used_.size() - 1);
}

void TIndexBook::Free(int index) {
  // Without this check a double free or an unknown index would push count_ off the number of set
  // flags.
  if (!InUse(index)) return;
  used_[static_cast<size_t>(index)] = false;
  --count_;
}

bool TIndexBook::InUse(int index) const {
  return index >= 0 && static_cast<size_t>(index) < used_.size() && used_[static_cast<size_t>(index)];
}

std::string FitCaption(std::string_view caption, bool wordWrap, const TTextWidth& width, int32_t maxWidth) {
  std::string result;
  if (wordWrap) {
    result = std::string(caption);
  } else {
    size_t start = 0;
    bool first = true;
    // The <= lets a trailing break yield one more empty line, which the trim below removes.
    while (start <= caption.size()) {
      size_t end = caption.find_first_of("\r\n", start);
      if (end == std::string_view::npos) end = caption.size();
      if (!first) result += "\r\n";
      first = false;
      result += ShortenTextToWidth(caption.substr(start, end - start), width, maxWidth);
      if (end == caption.size()) break;
      // A CR LF pair is one break.
      start = end + ((caption[end] == '\r' && end + 1 < caption.size() && caption[end + 1] == '\n') ? 2 : 1);
    }
    while (!result.empty() && (result.back() == ' ' || result.back() == '\r' || result.back() == '\n')) {
      result.pop_back();
    }
  }
  // The 255 cut applies in both modes, so a word-wrapped caption is cut too.
  if (result.size() > 255) result.resize(255);
  return result;
}

TGlyphLayout ComputeGlyphLayout(const TGlyphLayoutArgs& args, const TTextWidth& width,
                                const TCaptionMeasure& measure) {
  const bool across = args.layout == TButtonLayout::blGlyphLeft || args.layout == TButtonLayout::blGlyphRight;
  const int32_t W = RectWidthOf(args.client), H = RectHeightOf(args.client);
  int32_t GW = args.glyph.Width, GH = args.glyph.Height;
  int32_t margin = args.margin, spacing = args.spacing;

  int32_t roomW, roomH;
  if (across) {
    // A -1 margin or spacing counts as zero here; e.g. 76-16-3-2 = 55 with margin 3 and spacing 2.
    roomW = W - GW - (margin != -1 ? margin : 0) - (spacing != -1 ? spacing : 0) - (args.popupMark ? 9 : 0);
    roomH = H;
  } else {
    roomW = W;
    roomH = H - GH - (margin != -1 ? margin : 0) - (spacing != -1 ? spacing : 0);
  }
  roomW = MaxOf(roomW, 0);
  roomH = MaxOf(roomH, 0);

  TGlyphLayout out;
  out.caption = FitCaption(args.caption, args.wordWrap, width, roomW);
  TSize text;
  // An empty caption is never measured and keeps the size 0 x 0.
  if (!out.caption.empty()) text = measure(out.caption, roomW, args.wordWrap);
  int32_t TW = MinOf(text.Width, roomW), TH = MinOf(text.Height, roomH);
  // The caption rectangle keeps the measured size; the arrow's room below
  // only widens the block that is placed.
  const int32_t captionW = TW, captionH = TH;

  if (args.popupMark) {
    // The arrow sits right of the caption when there is no glyph or the glyph is on the left;
    // otherwise it widens the glyph.
    if (GW == 0 || GH == 0 || args.layout == TButtonLayout::blGlyphLeft) {
      TW += 9;
    } else if (GW > 0) {
      GW += 6;
    }
  }

  TPoint g, t;
  if (across) {
    g.Y = H / 2 - GH / 2;
    t.Y = H / 2 - TH / 2;
  } else {
    g.X = W / 2 - GW / 2;
    t.X = W / 2 - TW / 2;
  }
  if (TW == 0 || GW == 0) spacing = 0;

  const int32_t along = across ? W : H;
  const int32_t glyphAlong = across ? GW : GH;
  const int32_t textAlong = across ? TW : TH;
  if (margin == -1 && spacing == -1) {
    // Thirds of the free room: (76-(16+30))/3 = 10 puts the glyph at 10 and the caption at 36.
    margin = (along - (glyphAlong + textAlong)) / 3;
    spacing = margin;
  } else if (margin == -1) {
    const int32_t total = glyphAlong + spacing + textAlong;
    // Centres the whole block: 38-(16+4+30)/2 = 13.
    margin = along / 2 - total / 2;
  } else if (spacing == -1) {
    const int32_t free = along - (margin + glyphAlong);
    // Centres the caption in the rest: free = 76-(2+16) = 58, so spacing = 29-15 = 14.
    spacing = free / 2 - textAlong / 2;
  }

  switch (args.layout) {
    case TButtonLayout::blGlyphLeft:
      g.X = margin;
      t.X = g.X + GW + spacing;
      break;
    case TButtonLayout::blGlyphRight:
      g.X = W - margin - GW;
      t.X = g.X - spacing - TW;
      break;
    case TButtonLayout::blGlyphTop:
      g.Y = margin;
      t.Y = g.Y + GH + spacing;
      break;
    case TButtonLayout::blGlyphBottom:
      g.Y = H - margin - GH;
      t.Y = g.Y - spacing - TH;
      break;
  }
  out.glyphPos = {g.X + args.client.Left, g.Y + args.client.Top};
  out.captionRect = {t.X + args.client.Left, t.Y + args.client.Top, t.X + args.client.Left + captionW,
                     t.Y + args.client.Top + captionH};
  return out;
}

TPoint DropArrowPos(const TGlyphLayoutArgs& args, const TGlyphLayout& layout, TSize glyphDrawn, bool hasGlyph) {
  if (args.layout != TButtonLayout::blGlyphLeft && hasGlyph) {
    return {layout.glyphPos.X + glyphDrawn.Width + 1, layout.glyphPos.Y + glyphDrawn.Height / 2};
  }
  const TRect& r = layout.captionRect;
  // With no caption the arrow's 7 pixels are centred: a client from 0 to 25 gives x = 9.
  const int32_t x = !layout.caption.empty() ? r.Right + 3 : (args.client.Left + args.client.Right - 7) / 2;
  return {x, r.Top + RectHeightOf(r) / 2};
}

}  // namespace setupkit
