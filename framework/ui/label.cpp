/*
 * Implements a label as a child window the framework paints itself. The constructor creates it
 * and, with width 0, shrinks it to the caption through SizeToCaption. WndProc routes WM_PAINT and
 * WM_PRINTCLIENT to Paint, which fills with the parent's brush, copies any overlapping pictures
 * when transparent, then draws the text with the flags from TextFormat. Hit tests pass through, so
 * clicks reach whatever lies beneath.
 */
#include "framework/ui/label.h"

#include "framework/ui/gdi_object.h"
#include "framework/ui/image.h"
#include "framework/ui/ui_text.h"

namespace fw {

TLabel::TLabel(const TLabelCreateArgs& args)
    : transparent_(args.transparent),
      autoSize_(args.width == 0),
      bold_(args.bold),
      showAccelChar_(args.showAccelChar),
      alignment_(args.alignment) {
  SetName(args.name);
  // A zero width or height becomes 1 or 13 so the window can be created; with width 0 the real
  // size comes from SizeToCaption once the window exists, since measuring needs its DC.
  CreateOwnWindowOfClass(L"fwLabel", 0, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, args.caption,
                         args.parent->Handle(), args.left, args.top, args.width ? args.width : 1,
                         args.height ? args.height : 13);
  PlaceAsGraphicControl();
  if (autoSize_) SizeToCaption();
}

UINT TLabel::TextFormat() const {
  UINT format = DT_WORDBREAK | DT_EXPANDTABS;
  if (!showAccelChar_) format |= DT_NOPREFIX;
  if (alignment_ == TAlignment::taCenter) format |= DT_CENTER;
  if (alignment_ == TAlignment::taRightJustify) format |= DT_RIGHT;
  return format;
}

void TLabel::SizeToCaption() {
  const std::wstring text = ToWide(Text());
  RECT rect{0, 0, 0, 0};
  {
    const TWindowDC dc(Handle());
    const TSelectedObject font(dc.Get(), DefaultFont(bold_));
    DrawTextW(dc.Get(), text.c_str(), static_cast<int>(text.size()), &rect,
              DT_CALCRECT | DT_SINGLELINE | (showAccelChar_ ? 0 : DT_NOPREFIX));
  }
  // The width gets one pixel more than measured and the height is that of one line; SWP_NOMOVE
  // keeps the label where it was placed.
  SetWindowPos(Handle(), nullptr, 0, 0, rect.right + 1, rect.bottom,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TLabel::SetCaption(const std::string& caption) {
  SetText(caption);
  if (autoSize_) SizeToCaption();
  Invalidate();
}

void TLabel::Paint(HDC dc) {
  RECT client;
  GetClientRect(Handle(), &client);
  HWND parent = GetParent(Handle());
  TWindow* parentObject = FromHandle(parent);
  // Fills the whole client area first, which is why WM_ERASEBKGND can be skipped; a parent that is
  // not a framework window gives the button-face colour.
  FillRect(dc, &client, parentObject ? parentObject->BackgroundBrush() : GetSysColorBrush(COLOR_BTNFACE));
  if (transparent_) {
    // Pictures lying beneath the label show through.
    RECT mine;
    GetWindowRect(Handle(), &mine);
    // GW_HWNDNEXT walks the siblings below the label in z-order. Rectangles are in screen
    // coordinates: with the label at (100,50) and an image at (80,40), an overlap starting at
    // (100,50) is copied to (0,0) of the label from (20,10) of the bitmap.
    for (HWND below = GetWindow(Handle(), GW_HWNDNEXT); below; below = GetWindow(below, GW_HWNDNEXT)) {
      auto* image = dynamic_cast<TImage*>(FromHandle(below));
      if (!image || !IsWindowVisible(below)) continue;
      RECT theirs;
      RECT overlap;
      GetWindowRect(below, &theirs);
      if (!IntersectRect(&overlap, &mine, &theirs)) continue;
      const TMemoryDC memory(dc);
      const TSelectedObject picture(memory.Get(), image->Bitmap());
      BitBlt(dc, overlap.left - mine.left, overlap.top - mine.top, overlap.right - overlap.left,
             overlap.bottom - overlap.top, memory.Get(), overlap.left - theirs.left, overlap.top - theirs.top,
             SRCCOPY);
    }
  }
  const std::wstring text = ToWide(Text());
  const TSelectedObject font(dc, DefaultFont(bold_));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(IsWindowEnabled(Handle()) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &client, TextFormat());
}

LRESULT TLabel::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(Handle(), &paint);
      Paint(dc);
      EndPaint(Handle(), &paint);
      return 0;
    }
    case WM_PRINTCLIENT:
      Paint(reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_NCHITTEST:
      // Mouse hits pass to the window beneath, so the label never takes clicks.
      return HTTRANSPARENT;
    case WM_SETTEXT: {
      const LRESULT result = DefWindowProcW(Handle(), message, wParam, lParam);
      InvalidateRect(Handle(), nullptr, FALSE);
      return result;
    }
    default:
      return TWindow::WndProc(message, wParam, lParam);
  }
}

}  // namespace fw
