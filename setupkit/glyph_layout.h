// The parts of the button glyphs that need no window: where glyph, caption and
// drop-down arrow go inside a button, how a caption is fitted to its room, the
// grey of the inactive image, the image count read off a strip's shape, and
// the bookkeeping of the places in a shared image list.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "setupkit/sk_utils.h"

namespace setupkit {

// Button and glyph states; image k of a glyph strip belongs to state k.
enum TButtonState : uint8_t { bsUp = 0, bsDisabled = 1, bsDown = 2, bsExclusive = 3, bsInactive = 4 };
inline constexpr int kGlyphStateCount = 5;

// Place of the glyph relative to the caption.
enum class TButtonLayout : uint8_t { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// An RGB value as 0x00BBGGRR.
using TRgb = uint32_t;
inline constexpr TRgb RgbOf(uint8_t r, uint8_t g, uint8_t b) { return r | (g << 8) | (uint32_t{b} << 16); }
inline constexpr TRgb clFuchsiaRgb = RgbOf(255, 0, 255);

// The inactive (grey) image's colour for one pixel: the transparent colour and
// the button face stay as they are; every other colour becomes the grey of
// its brightness, (77 r + 150 g + 29 b) >> 8.
TRgb GreyColor(TRgb color, TRgb transparent, TRgb buttonFace);

// The number of images in a strip of the given size: width / height when the
// width is an exact multiple of the height (1 when that is above 5);
// `current` when it is not or the strip is empty.
int GlyphCountFor(int width, int height, int current);

// Which places of an image list are in use: a freed place is handed out again
// before the list grows.
class TIndexBook {
 public:
  // The first free place, marked used; `grew` tells that it lies past the
  // places handed out so far (the list needs one more image).
  int Take(bool& grew);
  // Frees a place that is in use; other values are ignored.
  void Free(int index);
  bool InUse(int index) const;
  // Number of places in use.
  int Count() const { return count_; }

 private:
  std::vector<bool> used_;  // one flag per place of the list
  int count_ = 0;           // flags set
};

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
  int32_t Width = 0;
  int32_t Height = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};

// Measures a caption as the system draws it (centred), in a room of the given
// width; wordWrap breaks it into lines.
using TCaptionMeasure = std::function<TSize(std::string_view caption, int32_t roomWidth, bool wordWrap)>;

struct TGlyphLayoutArgs {
  TRect client;               // the face rectangle
  TSize glyph;                // the glyph's image size, (0, 0) without one
  std::string caption;
  TButtonLayout layout = TButtonLayout::blGlyphTop;
  int32_t margin = -1;        // -1 centres
  int32_t spacing = 1;        // -1 centres
  bool popupMark = false;     // room for the drop-down arrow
  bool wordWrap = false;
};

struct TGlyphLayout {
  TPoint glyphPos;            // top-left of the glyph
  TRect captionRect;          // where the caption is drawn
  std::string caption;        // the caption that fits
};

// The caption to draw in a room `maxWidth` wide, at most 255 characters: with
// wordWrap unchanged; else each line shortened with "..." to fit, the lines
// joined again and trailing blanks and line breaks removed.
std::string FitCaption(std::string_view caption, bool wordWrap, const TTextWidth& width, int32_t maxWidth);

// Lays glyph and caption out inside args.client. Divisions cut toward zero.
TGlyphLayout ComputeGlyphLayout(const TGlyphLayoutArgs& args, const TTextWidth& width,
                                const TCaptionMeasure& measure);

// Where the drop-down arrow goes: beside the glyph when there is one and the
// layout is not glyph-left (glyphDrawn is the drawn glyph's size), else right
// of the caption, or centred in the client when the caption is empty.
TPoint DropArrowPos(const TGlyphLayoutArgs& args, const TGlyphLayout& layout, TSize glyphDrawn, bool hasGlyph);

}  // namespace setupkit
