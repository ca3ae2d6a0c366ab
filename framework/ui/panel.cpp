/*
 * A panel fills its background in its own colour and draws an edge around its client area. A bevel
 * only draws that edge, takes its parent's colour, and is put in z-order among the graphic
 * controls by PlaceAsGraphicControl.
 */
#include "framework/ui/panel.h"

namespace fw {
namespace {

void DrawBevel(HWND wnd, HDC dc, TBevelCut cut) {
  if (cut == TBevelCut::bvNone) return;
  RECT rect;
  GetClientRect(wnd, &rect);
  DrawEdge(dc, &rect, cut == TBevelCut::bvRaised ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
}

}  // namespace

TPanel::TPanel(const TPanelCreateArgs& args) : bevelOuter_(args.bevelOuter) {
  SetColor(args.color);
  SetName(args.name);
  const RECT r = AlignedBounds(*args.parent, args.align, args.left, args.top, args.width, args.height);
  CreateContainer(0, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, "", args.parent->Handle(), r.left,
                  r.top, r.right - r.left, r.bottom - r.top);
}

void TPanel::OnPaint(HDC dc) { DrawBevel(Handle(), dc, bevelOuter_); }

TBevel::TBevel(const TBevelCreateArgs& args) : style_(args.style) {
  SetColor(args.parent->Color());
  SetName(args.name);
  const RECT r = AlignedBounds(*args.parent, args.align, args.left, args.top, args.width, args.height);
  // Being disabled, the bevel takes no keyboard focus or input.
  CreateContainer(0, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_DISABLED, "",
                  args.parent->Handle(), r.left, r.top, r.right - r.left, r.bottom - r.top);
  PlaceAsGraphicControl();
}

LRESULT TBevel::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // HTTRANSPARENT passes mouse hits on to the window beneath in the same thread, so controls under
  // the frame can still be clicked.
  if (message == WM_NCHITTEST) return HTTRANSPARENT;
  return TWinControl::WndProc(message, wParam, lParam);
}

void TBevel::OnPaint(HDC dc) { DrawBevel(Handle(), dc, style_); }

}  // namespace fw
