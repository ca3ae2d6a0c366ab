// The glyph of a speed button: the image strip the user set, one image per
// button state made from it on first need, kept in image lists that all
// buttons share by image size, and the drawing of glyph, caption and
// drop-down arrow inside a button.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/ui/action.h"
#include "framework/ui/gdi_object.h"
#include "setupkit/glyph_layout.h"

namespace setupkit {

// Horizontal alignment of a caption.
enum class TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };

// An image list of one image size whose places are handed out to glyphs and
// reused once freed. Not copyable.
// The list's own appending is hidden: every image goes through a place.
class TGlyphList : protected fw::TImageList {
 public:
  // An empty list of images width x height with masks. Throws EOSError when
  // Windows refuses.
  TGlyphList(int width, int height);

  using fw::TImageList::Handle;
  using fw::TImageList::Height;
  using fw::TImageList::Width;
  // Number of places in use.
  int ImageCount() const { return book_.Count(); }

  // Stores the image (width x height) with its monochrome mask (white =
  // transparent) in a free place and returns the place. The image bitmap is
  // not changed. REQUIRES: neither bitmap selected into a device context.
  int AddImage(HBITMAP image, HBITMAP mask);
  // Stores the image with the pixels of maskColor transparent; returns the
  // place. The image bitmap is not changed. REQUIRES: image not selected into
  // a device context.
  int AddMaskedImage(HBITMAP image, COLORREF maskColor);
  // Gives a place back; its image stays until the place is reused.
  void FreeIndex(int index);

 private:
  friend class TGlyphCache;
  int TakeFreeIndex();

  TIndexBook book_;    // places in use
  int holders_ = 0;    // glyph objects that took this list from the cache
};

// The lists of all glyphs, one per image size. A list lives while a glyph
// object holds it: it is freed when its last holder gives it back, whether or
// not images were added to it.
class TGlyphCache {
 public:
  TGlyphCache() = default;
  TGlyphCache(const TGlyphCache&) = delete;
  TGlyphCache& operator=(const TGlyphCache&) = delete;

  // The list of that image size (a new one when there is none), counted as
  // held once more.
  TGlyphList* ListForSize(int width, int height);
  // One holder gives the list back; the last one frees it. nullptr: nothing.
  void GiveBackList(TGlyphList* list);
  bool IsEmpty() const { return lists_.empty(); }
  size_t ListCount() const { return lists_.size(); }

 private:
  std::vector<std::unique_ptr<TGlyphList>> lists_;
};

// The process-wide cache, or nullptr while none exists. It is made by the
// first glyph object (or image making) and freed by the destructor of a
// glyph object that finds it empty. User-interface thread only.
TGlyphCache* SharedGlyphCache();

// The glyph object of one button. Not copyable.
class TSkButtonGlyph {
 public:
  TSkButtonGlyph();
  TSkButtonGlyph(const TSkButtonGlyph&) = delete;
  TSkButtonGlyph& operator=(const TSkButtonGlyph&) = delete;
  ~TSkButtonGlyph();

  // The strip of 1 to 5 images side by side; nullptr when empty. Owned.
  HBITMAP SourceBitmap() const { return source_.Get(); }
  // Copies the bitmap as the strip (nullptr empties it): the images made so
  // far are dropped, the transparent colour becomes the strip's bottom-left
  // pixel (white for a monochrome strip), NumGlyphs follows the strip's
  // shape, OnChange runs.
  void SetSourceBitmap(HBITMAP bitmap);
  // The same with a fixed transparent colour.
  void SetSourceBitmap(HBITMAP bitmap, COLORREF transparent);
  int NumGlyphs() const { return numGlyphs_; }
  // Sets the image count (1..5; 0 is ignored); drops the images made so far.
  void SetNumGlyphs(int count);
  COLORREF TransparentColor() const { return transparent_; }

  bool WordWrap = false;
  TAlignment Alignment = TAlignment::taCenter;
  // Runs after the strip changed; the button repaints.
  std::function<void()> OnChange;

  // Drops all state images and gives the list back.
  void ReleaseImages();
  // The place in GlyphList() of the state's image, made now when needed; -1
  // when the strip is empty (or narrower than its image count).
  int MakeStateImage(TButtonState state);
  // The list that holds this glyph's images, or nullptr.
  TGlyphList* GlyphList() const { return list_; }
  // The glyph's image size: (strip width / NumGlyphs, height), (0, 0) empty.
  TSize GlyphSize() const;

  // Draws glyph, caption (1250) and, with popupMark, the drop-down arrow
  // inside client; returns the caption's rectangle. textFlags are DrawText
  // flags (alignment). The caption is drawn in the DC's text colour.
  TRect Render(HDC dc, const TRect& client, const std::string& caption, TButtonLayout layout, int margin,
               int spacing, TButtonState state, bool popupMark, UINT textFlags);
  // Render with image `index` of `images` as the glyph when the list has
  // images of width above 0 and the index is one of them; else the strip.
  TRect RenderEx(HDC dc, const TRect& client, const std::string& caption, TButtonLayout layout, int margin,
                 int spacing, bool popupMark, HIMAGELIST images, int index, TButtonState state, UINT textFlags);
  // The place in GlyphList() of the state's image made from image `index` of
  // `images` (down counts as up; an image made before is reused); -1 for an
  // empty list or one of no size. Disabled is embossed, inactive grey, the
  // others the image with the list's mask.
  int MakeListImage(TButtonState state, HIMAGELIST images, int index);

 private:
  TSize PaintBitmapGlyph(HDC dc, int x, int y, TButtonState state);
  TSize PaintListGlyph(HDC dc, int x, int y, HIMAGELIST images, int index, TButtonState state);
  // The list that holds this glyph's images, taken for images of w x h.
  TGlyphList& ListFor(int w, int h);
  void PaintCaption(HDC dc, const std::string& caption, const TRect& rect, TButtonState state, UINT textFlags);
  static void PaintDropArrow(HDC dc, int x, int y, TButtonState state);
  void TakeSource(HBITMAP bitmap, const COLORREF* transparent);

  fw::TBitmapHandle source_;                 // the strip, a 24-bit DIB
  TGlyphList* list_ = nullptr;               // held from the shared cache
  std::array<int, kGlyphStateCount> indexes_; // place per state, -1 not made
  COLORREF transparent_;                     // colour of the strip shown through
  int numGlyphs_ = 1;
};

}  // namespace setupkit
