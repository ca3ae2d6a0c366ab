/*
 * Makes, caches and draws the per-state images of a button glyph. A TSkButtonGlyph copies the
 * user's strip into a 24-bit DIB. On first need for a state, it cuts or derives that state's image
 * (a copy, an embossed disabled image or a greyed inactive one) and stores it in a TGlyphList
 * taken from the shared TGlyphCache by image size; indexes_ remembers the place per state. Lists
 * are counted by holders_ and erased when their last glyph gives them back, and a glyph's
 * destructor deletes the cache once it is empty. RenderEx lays out glyph, caption and arrow
 * through ComputeGlyphLayout with GDI measuring callbacks, then paints them.
 */
#include "setupkit/sk_button_glyph.h"

#include "framework/ui/ui_text.h"
#include "setupkit/sk_utils_win.h"

namespace setupkit {
namespace {

// Backs SharedGlyphCache. It is made by a glyph constructor or by ListFor, and reset by a glyph
// destructor that finds it with no lists.
std::unique_ptr<TGlyphCache> gSharedCache;

// A memory DC for the screen with one bitmap selected while it lives; the
// selection is undone before the context goes.
struct TBitmapDC {
  // dc is declared before selection, so it is built first (dc.Get() is valid here) and destroyed
  // last, after the bitmap has been deselected.
  explicit TBitmapDC(HBITMAP bitmap) : dc(nullptr), selection(dc.Get(), bitmap) {}
  HDC Get() const { return dc.Get(); }
  fw::TMemoryDC dc;
  fw::TSelectedObject selection;
};

// A 24-bit bitmap of the given size, so that pixels keep their exact colours.
HBITMAP MakeDib(int width, int height) {
  // A positive biHeight gives a bottom-up DIB. The bits pointer is not kept, because all drawing
  // goes through memory DCs.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
}

}  // namespace

// ---------------------------------------------------------------- TGlyphList

TGlyphList::TGlyphList(int width, int height) : fw::TImageList(width, height) {}

int TGlyphList::TakeFreeIndex() {
  // book_.Take sets grew when the place lies beyond the images the list holds. The blank image
  // appended then makes the place exist, since ImageList_Replace in AddImage only replaces images
  // already in the list.
  bool grew = false;
  const int index = book_.Take(grew);
  if (grew) {
    // A blank image holds the new place until it is replaced.
    fw::TBitmapHandle blank(MakeDib(Width(), Height()));
    fw::TBitmapHandle mask(CreateBitmap(Width(), Height(), 1, 1, nullptr));
    ImageList_Add(Handle(), blank.Get(), mask.Get());
  }
  return index;
}

int TGlyphList::AddImage(HBITMAP image, HBITMAP mask) {
  // Masked drawing expects the transparent pixels of the image black.
  fw::TBitmapHandle copy(MakeDib(Width(), Height()));
  {
    // These DCs live only inside this block, so image, mask and copy are deselected again before
    // ImageList_Replace takes copy and mask.
    TBitmapDC src(image);
    TBitmapDC m(mask);
    TBitmapDC c(copy.Get());
    BitBlt(c.Get(), 0, 0, Width(), Height(), src.Get(), 0, 0, SRCCOPY);
    // When a monochrome mask is blitted onto a colour DC, its 0 bits take the text colour (black)
    // and its 1 bits the background colour (white).
    SetTextColor(c.Get(), RGB(0, 0, 0));
    SetBkColor(c.Get(), RGB(255, 255, 255));
    // A white mask bit becomes white, then NOT gives black, and the AND clears the pixel:
    // RGB(255,0,255) under it becomes 0. A black bit becomes white after NOT, so the pixel is
    // kept.
    BitBlt(c.Get(), 0, 0, Width(), Height(), m.Get(), 0, 0, 0x00220326);  // dest AND NOT mask
  }
  const int index = TakeFreeIndex();
  ImageList_Replace(Handle(), index, copy.Get(), mask);
  return index;
}

int TGlyphList::AddMaskedImage(HBITMAP image, COLORREF maskColor) {
  // The mask has the pixels of maskColor white.
  fw::TBitmapHandle mask(CreateBitmap(Width(), Height(), 1, 1, nullptr));
  {
    TBitmapDC src(image);
    TBitmapDC m(mask.Get());
    // In a colour-to-monochrome blit, pixels equal to the source DC's background colour become 1
    // (white) and all others 0. This is how maskColor turns into the transparent part of the mask.
    SetBkColor(src.Get(), maskColor);
    BitBlt(m.Get(), 0, 0, Width(), Height(), src.Get(), 0, 0, SRCCOPY);
  }
  // The block above has closed first, because AddImage selects image into a DC again and a bitmap
  // can be selected into only one DC at a time.
  return AddImage(image, mask.Get());
}

void TGlyphList::FreeIndex(int index) { book_.Free(index); }

// ---------------------------------------------------------------- TGlyphCache

TGlyphList* TGlyphCache::ListForSize(int width, int height) {
  // The search starts from the newest list. A match counts as held once more; otherwise a new list
  // is made that starts with one holder.
  for (auto it = lists_.rbegin(); it != lists_.rend(); ++it) {
    if ((*it)->Width() == width && (*it)->Height() == height) {
      ++(*it)->holders_;
      return it->get();
    }
  }
  lists_.push_back(std::make_unique<TGlyphList>(width, height));
  lists_.back()->holders_ = 1;
  return lists_.back().get();
}

void TGlyphCache::GiveBackList(TGlyphList* list) {
  if (!list) return;
  for (auto it = lists_.begin(); it != lists_.end(); ++it) {
    if (it->get() != list) continue;
    // The list is erased, and its image list destroyed with it, when the count drops to zero. A
    // pointer the cache does not hold is ignored.
    if (--list->holders_ <= 0) lists_.erase(it);
    return;
  }
}

TGlyphCache* SharedGlyphCache() { return gSharedCache.get(); }

// ---------------------------------------------------------------- TSkButtonGlyph

TSkButtonGlyph::TSkButtonGlyph() : transparent_(RGB(255, 0, 255)) {
  indexes_.fill(-1);
  // A glyph that finds no cache starts one, so SharedGlyphCache is non-null while any glyph made
  // after the last reset lives.
  if (!gSharedCache) gSharedCache = std::make_unique<TGlyphCache>();
}

TSkButtonGlyph::~TSkButtonGlyph() {
  ReleaseImages();
  // ReleaseImages has just given back this glyph's list, which may have left the cache empty.
  // Glyphs still alive that hold no list recreate the cache in ListFor.
  if (gSharedCache && gSharedCache->IsEmpty()) gSharedCache.reset();
}

void TSkButtonGlyph::ReleaseImages() {
  for (int& index : indexes_) {
    // Places are freed before the list is given back, because giving it back can destroy the list.
    if (list_ && index != -1) list_->FreeIndex(index);
    index = -1;
  }
  if (list_ && gSharedCache) gSharedCache->GiveBackList(list_);
  list_ = nullptr;
}

void TSkButtonGlyph::SetSourceBitmap(HBITMAP bitmap) { TakeSource(bitmap, nullptr); }

void TSkButtonGlyph::SetSourceBitmap(HBITMAP bitmap, COLORREF transparent) { TakeSource(bitmap, &transparent); }

void TSkButtonGlyph::TakeSource(HBITMAP bitmap, const COLORREF* transparent) {
  // Images made so far were cut from the old strip and are dropped. A null, unreadable or
  // zero-sized bitmap leaves the strip empty, but OnChange still runs.
  ReleaseImages();
  source_.Reset();
  BITMAP info{};
  if (bitmap && GetObject(bitmap, sizeof info, &info) && info.bmWidth > 0 && info.bmHeight > 0) {
    source_.Reset(MakeDib(info.bmWidth, info.bmHeight));
    TBitmapDC from(bitmap);
    TBitmapDC to(source_.Get());
    // A monochrome strip keeps black and white.
    SetTextColor(to.Get(), RGB(0, 0, 0));
    SetBkColor(to.Get(), RGB(255, 255, 255));
    BitBlt(to.Get(), 0, 0, info.bmWidth, info.bmHeight, from.Get(), 0, 0, SRCCOPY);
    // A monochrome bitmap draws in black on white (the system's arrow
    // bitmaps, whose bottom row may be black): white is its background.
    if (transparent) {
      transparent_ = *transparent & 0xFFFFFF;
    } else {
      // In DC coordinates, (0, bmHeight-1) is the bottom-left pixel. The 0xFFFFFF mask keeps only
      // the RGB bytes, here as in the fixed colour above.
      transparent_ = info.bmBitsPixel == 1 && info.bmPlanes == 1 ? RGB(255, 255, 255)
                                                                 : GetPixel(to.Get(), 0, info.bmHeight - 1) & 0xFFFFFF;
    }
    const int count = GlyphCountFor(info.bmWidth, info.bmHeight, numGlyphs_);
    if (count != numGlyphs_) numGlyphs_ = count;
  }
  if (OnChange) OnChange();
}

void TSkButtonGlyph::SetNumGlyphs(int count) {
  // Zero, negative and unchanged counts change nothing. Counts above 5 are clamped: 7 becomes 5.
  if (count <= 0 || count == numGlyphs_) return;
  ReleaseImages();
  numGlyphs_ = count > 5 ? 5 : count;
}

TSize TSkButtonGlyph::GlyphSize() const {
  BITMAP info{};
  if (!source_ || !GetObject(source_.Get(), sizeof info, &info)) return {};
  return {info.bmWidth / numGlyphs_, info.bmHeight};
}

int TSkButtonGlyph::MakeStateImage(TButtonState state) {
  // A strip of fewer than three images has no down image, so down shares the up image's place.
  if (state == bsDown && numGlyphs_ < 3) state = bsUp;
  if (state < kGlyphStateCount && indexes_[state] != -1) return indexes_[state];
  const TSize size = GlyphSize();
  // A strip narrower than its image count has no image to make.
  if (size.Width <= 0 || size.Height <= 0) return -1;
  const int w = size.Width, h = size.Height;
  // The list is taken even for a state without an image of its own, so list_ is held for this size
  // afterwards.
  ListFor(w, h);
  if (state >= kGlyphStateCount) return -1;  // no image of its own
  fw::TBitmapHandle temp(MakeDib(w, h));
  // The state's number is used as the strip column when the strip has that many images, else
  // column 0.
  const int own = state < numGlyphs_ ? state : 0;
  auto copyImage = [&](int k) {
    TBitmapDC src(source_.Get());
    TBitmapDC dst(temp.Get());
    // Column k starts at x = w*k. With w = 16 and k = 2, pixels 32..47 are copied.
    BitBlt(dst.Get(), 0, 0, w, h, src.Get(), w * k, 0, SRCCOPY);
  };
  switch (state) {
    case bsUp:
    case bsDown:
    case bsExclusive:
      copyImage(own);
      indexes_[state] = list_->AddMaskedImage(temp.Get(), transparent_);
      break;
    case bsDisabled:
      if (numGlyphs_ >= 2) {
        copyImage(own);
        indexes_[state] = list_->AddMaskedImage(temp.Get(), transparent_);
      } else {
        // A strip of one image has no disabled image, so one is embossed from the strip and masked
        // by the button face colour.
        TOwnedBitmap embossed = MakeDisabledBitmap(source_.Get(), RGB(0, 0, 0));
        if (embossed) indexes_[state] = list_->AddMaskedImage(embossed.get(), ColorToRGB(clBtnFace));
      }
      break;
    case bsInactive:
      if (numGlyphs_ == 5) {
        copyImage(own);
      } else {
        TBitmapDC src(source_.Get());
        TBitmapDC dst(temp.Get());
        const TRgb face = ColorToRGB(clBtnFace);
        for (int y = 0; y < h; ++y) {
          for (int x = 0; x < w; ++x) {
            // Each pixel is passed through GreyColor with the transparent and face colours, and
            // the result is then masked by transparent_ below.
            SetPixel(dst.Get(), x, y, GreyColor(GetPixel(src.Get(), x, y), transparent_, face));
          }
        }
      }
      indexes_[state] = list_->AddMaskedImage(temp.Get(), transparent_);
      break;
  }
  return indexes_[state];
}

TGlyphList& TSkButtonGlyph::ListFor(int w, int h) {
  // Once a list is held, later calls return it whatever w and h they pass, until ReleaseImages
  // gives it back. The cache may have been reset by another glyph's destructor, so it is remade
  // here.
  if (!list_) {
    if (!gSharedCache) gSharedCache = std::make_unique<TGlyphCache>();
    list_ = gSharedCache->ListForSize(w, h);
  }
  return *list_;
}

namespace {
// The image size of a list with at least one image and index among them;
// (0, 0) otherwise.
TSize ListImageSize(HIMAGELIST images, int index) {
  int w = 0, h = 0;
  if (!images || index < 0 || index >= ImageList_GetImageCount(images) || !ImageList_GetIconSize(images, &w, &h))
    return {};
  return {w, h};
}

void FillWith(HDC dc, int w, int h, COLORREF color) {
  fw::TBrushHandle brush(CreateSolidBrush(color));
  RECT r{0, 0, w, h};
  FillRect(dc, &r, brush.Get());
}
}  // namespace

int TSkButtonGlyph::MakeListImage(TButtonState state, HIMAGELIST images, int index) {
  // Down always shares the up image. Places are cached per state only, so a later call with
  // another index returns the image made first.
  if (state == bsDown) state = bsUp;
  if (state >= kGlyphStateCount) return -1;
  if (indexes_[state] != -1) return indexes_[state];
  int w = 0, h = 0;
  if (!images || ImageList_GetImageCount(images) == 0 || !ImageList_GetIconSize(images, &w, &h) || w <= 0 || h <= 0)
    return -1;
  TGlyphList& list = ListFor(w, h);
  fw::TBitmapHandle temp(MakeDib(w, h));
  const COLORREF face = ColorToRGB(clBtnFace);
  switch (state) {
    case bsDisabled: {
      {
        TBitmapDC dc(temp.Get());
        // The image is drawn on a face-coloured background and then masked by that face colour, so
        // only the embossed strokes remain.
        FillWith(dc.Get(), w, h, face);
        DrawImageDisabled(images, dc.Get(), 0, 0, index, clBtnHighlight, clBtnShadow, true);
      }
      indexes_[state] = list.AddMaskedImage(temp.Get(), face);
      break;
    }
    case bsInactive: {
      {
        TBitmapDC dc(temp.Get());
        FillWith(dc.Get(), w, h, face);
        ImageList_Draw(images, index, dc.Get(), 0, 0, ILD_NORMAL);
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) SetPixel(dc.Get(), x, y, GreyColor(GetPixel(dc.Get(), x, y), transparent_, face));
      }
      indexes_[state] = list.AddMaskedImage(temp.Get(), face);
      break;
    }
    default: {
      // Up and exclusive keep the source list's own transparency. The image is drawn on white, and
      // the mask starts all white (all transparent) before ILD_MASK draws the list's mask onto it.
      fw::TBitmapHandle mask(CreateBitmap(w, h, 1, 1, nullptr));
      {
        TBitmapDC dc(temp.Get());
        FillWith(dc.Get(), w, h, RGB(255, 255, 255));
        ImageList_Draw(images, index, dc.Get(), 0, 0, ILD_NORMAL);
        TBitmapDC m(mask.Get());
        PatBlt(m.Get(), 0, 0, w, h, WHITENESS);
        ImageList_Draw(images, index, m.Get(), 0, 0, ILD_MASK);
      }
      // AddImage also blacks out the white background wherever the mask stays white.
      indexes_[state] = list.AddImage(temp.Get(), mask.Get());
      break;
    }
  }
  return indexes_[state];
}

TSize TSkButtonGlyph::PaintListGlyph(HDC dc, int x, int y, HIMAGELIST images, int index, TButtonState state) {
  const TSize size = ListImageSize(images, index);
  if (size.Width == 0 && size.Height == 0) return {};
  // Disabled and normal states are drawn straight from the caller's list; only inactive goes
  // through a made image.
  if (state == bsDisabled) {
    DrawImageDisabled(images, dc, x, y, index, clBtnHighlight, clBtnShadow, true);
  } else if (state == bsInactive) {
    const int made = MakeListImage(state, images, index);
    if (made != -1 && list_) ImageList_Draw(list_->Handle(), made, dc, x, y, ILD_NORMAL);
  } else {
    ImageList_Draw(images, index, dc, x, y, ILD_NORMAL);
  }
  // The returned size is the list's image size, even when the inactive image could not be made.
  return size;
}

TSize TSkButtonGlyph::PaintBitmapGlyph(HDC dc, int x, int y, TButtonState state) {
  const int index = MakeStateImage(state);
  // A state without an image returns (0, 0), which RenderEx passes on to DropArrowPos.
  if (index == -1 || !list_) return {};
  ImageList_Draw(list_->Handle(), index, dc, x, y, ILD_NORMAL);
  return {list_->Width(), list_->Height()};
}

void TSkButtonGlyph::PaintCaption(HDC dc, const std::string& caption, const TRect& rect, TButtonState state,
                                  UINT textFlags) {
  // At most 255 bytes of the caption are converted and drawn.
  const std::wstring text = fw::ToWide(caption.substr(0, 255));
  RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  const UINT format = (WordWrap ? DT_WORDBREAK : 0) | DT_VCENTER | textFlags;
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColor = GetTextColor(dc);
  if (state == bsDisabled) {
    // A disabled caption is drawn twice: in highlight one pixel down and right, then in shadow at
    // its own place.
    OffsetRect(&r, 1, 1);
    SetTextColor(dc, ColorToRGB(clBtnHighlight));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
    OffsetRect(&r, -1, -1);
    SetTextColor(dc, ColorToRGB(clBtnShadow));
  }
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
  // The DC's background mode and text colour are restored, so callers keep their settings.
  SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
}

void TSkButtonGlyph::PaintDropArrow(HDC dc, int x, int y, TButtonState state) {
  auto arrow = [dc](int ax, int ay, COLORREF color) {
    fw::TBrushHandle brush(CreateSolidBrush(color));
    // Rows 7, 5, 3 and 1 pixels wide form a downward triangle. With x = 10 and y = 20, they cover
    // x 10..16 at y 19, 11..15 at 20, 12..14 at 21 and 13 at 22.
    const RECT rows[] = {{ax, ay - 1, ax + 7, ay}, {ax + 1, ay, ax + 6, ay + 1}, {ax + 2, ay + 1, ax + 5, ay + 2},
                         {ax + 3, ay + 2, ax + 4, ay + 3}};
    for (const RECT& r : rows) FillRect(dc, &r, brush.Get());
  };
  if (state == bsDisabled) {
    arrow(x + 1, y + 1, ColorToRGB(clBtnHighlight));
    arrow(x, y, ColorToRGB(clBtnShadow));
  } else {
    arrow(x, y, GetSysColor(COLOR_BTNTEXT));
  }
}

TRect TSkButtonGlyph::Render(HDC dc, const TRect& client, const std::string& caption, TButtonLayout layout,
                             int margin, int spacing, TButtonState state, bool popupMark, UINT textFlags) {
  // A null list and index -1 make RenderEx use the strip.
  return RenderEx(dc, client, caption, layout, margin, spacing, popupMark, nullptr, -1, state, textFlags);
}

TRect TSkButtonGlyph::RenderEx(HDC dc, const TRect& client, const std::string& caption, TButtonLayout layout,
                               int margin, int spacing, bool popupMark, HIMAGELIST images, int index,
                               TButtonState state, UINT textFlags) {
  const TSize listGlyph = ListImageSize(images, index);
  // A list is used only when ListImageSize found index within its images; otherwise the strip is
  // drawn.
  const bool fromList = listGlyph.Width > 0;
  TGlyphLayoutArgs args;
  args.client = client;
  args.glyph = fromList ? listGlyph : GlyphSize();
  args.caption = caption;
  args.layout = layout;
  args.margin = margin;
  args.spacing = spacing;
  args.popupMark = popupMark;
  args.wordWrap = WordWrap;
  auto width = [dc](std::string_view text) -> int32_t {
    const std::wstring wide = fw::ToWide(text);
    SIZE size{};
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    return size.cx;
  };
  // With DT_CALCRECT, DrawTextW only measures. Starting from right = room, word wrapping breaks
  // lines within that width.
  auto measure = [dc, textFlags](std::string_view text, int32_t room, bool wrap) -> TSize {
    const std::wstring wide = fw::ToWide(text);
    RECT r{0, 0, room, 0};
    DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &r,
              DT_CALCRECT | DT_CENTER | DT_VCENTER | (wrap ? DT_WORDBREAK : 0) | textFlags);
    return {r.right - r.left, r.bottom - r.top};
  };
  const TGlyphLayout l = ComputeGlyphLayout(args, width, measure);
  const TSize drawn = fromList ? PaintListGlyph(dc, l.glyphPos.X, l.glyphPos.Y, images, index, state)
                               : PaintBitmapGlyph(dc, l.glyphPos.X, l.glyphPos.Y, state);
  PaintCaption(dc, l.caption, l.captionRect, state, textFlags);
  if (popupMark) {
    // The last argument tells DropArrowPos whether a glyph is shown, from the list or from the
    // strip.
    const TPoint p = DropArrowPos(args, l, drawn, fromList || GlyphSize().Width > 0);
    PaintDropArrow(dc, p.X, p.Y, state);
  }
  return l.captionRect;
}

}  // namespace setupkit
