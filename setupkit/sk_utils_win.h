// The kit's window helpers on Windows: screen placement, the message remover,
// the active-window test and the modal frame around shell dialogs.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "setupkit/sk_utils.h"

namespace setupkit {

// Moves r onto the screen (SM_CXSCREEN x SM_CYSCREEN), keeping its size; a
// rectangle larger than the screen keeps its top-left corner on it.
void FitRectToScreen(TRect& r);

// Moves the window to the centre of the screen without resizing, activating
// it or changing its z-order; a window larger than the screen goes to 0.
void CenterWindowOnScreen(HWND window);

// Removes at most one pending message `msg` for the window from this thread's
// queue; a removed WM_QUIT is posted again with its exit code.
void DropPendingMessage(HWND window, UINT msg);

// True when the active window is one of the calling thread's top-level windows.
bool ActiveWindowInThisThread();

// A colour: an RGB value (0x00BBGGRR), or a system colour as 0x80000000 plus
// the system colour index, resolved when drawing.
using TColor = uint32_t;
inline constexpr TColor clBtnFace = 0x80000000u | COLOR_BTNFACE;
inline constexpr TColor clBtnShadow = 0x80000000u | COLOR_BTNSHADOW;
inline constexpr TColor clBtnHighlight = 0x80000000u | COLOR_BTNHIGHLIGHT;
inline constexpr TColor clGrayText = 0x80000000u | COLOR_GRAYTEXT;

// The RGB value of a colour.
COLORREF ColorToRGB(TColor color);

struct TBitmapDeleter {
  void operator()(HBITMAP b) const { DeleteObject(b); }
};
// A bitmap owned by its holder.
using TOwnedBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, TBitmapDeleter>;

// An embossed (disabled) image of `source`, of its size: the pixels of the
// outline colour come out in the shadow colour, with, when drawHighlight, a
// highlight copy one pixel down and right under them; everything else is the
// back colour. A monochrome source counts its white pixels as the outline.
// Returns none when the bitmap cannot be made.
TOwnedBitmap MakeDisabledBitmapEx(HBITMAP source, TColor outline, TColor back, TColor highlight, TColor shadow,
                                  bool drawHighlight);

// MakeDisabledBitmapEx on the button face with the button highlight and
// shadow colours, highlight drawn.
TOwnedBitmap MakeDisabledBitmap(HBITMAP source, TColor outline);

// Draws image `index` of the list disabled at (x, y): its opaque pixels in the
// grey colour, with a highlight copy at (x + 1, y + 1) first when
// drawHighlight. The canvas's brush is restored afterwards.
void DrawImageDisabled(HIMAGELIST list, HDC canvas, int x, int y, int index, TColor highlight, TColor grey,
                       bool drawHighlight);

// Paints, into `dc` (the control's device context, origin at the control's
// top-left corner), what lies behind the control: the parent's background and
// its own painting, clipped to the parent's client area, then each visible
// graphic control of the parent beneath the control (lowest first) that
// overlaps it. Graphic controls above it are not painted. Each window painted
// is flagged as painting a copy meanwhile. Nothing when the control has no
// parent. For a control drawn as if transparent.
void PaintParentBackground(HWND control, HDC dc);

// The frame of a modal shell call: while it lives, every other enabled,
// visible top-level window of this thread is disabled; at its end they are
// enabled again and the window that was active is activated again.
class TModalFrame {
 public:
  TModalFrame();
  TModalFrame(const TModalFrame&) = delete;
  TModalFrame& operator=(const TModalFrame&) = delete;
  ~TModalFrame();

 private:
  HWND active_;                // the window to re-activate
  std::vector<HWND> disabled_; // the windows this frame disabled
};

}  // namespace setupkit
