/*
 * Draws a group frame with a caption. OnPaint draws an etched rectangle whose top edge sits at
 * half the caption line's height, fills a strip of background behind the caption so the frame line
 * does not show through, and then draws the caption over it in the window text color.
 */
#include "framework/ui/group_box.h"

#include "framework/ui/gdi_object.h"
#include "framework/ui/ui_text.h"

namespace fw {

TGroupBox::TGroupBox(const TGroupBoxCreateArgs& args) : bold_(args.bold) {
  if (args.parent) SetColor(args.parent->Color());
  SetName(args.name);
  CreateContainer(0, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, args.caption, args.parent->Handle(),
                  args.left, args.top, args.width, args.height);
}

void TGroupBox::SetCaption(const std::string& caption) {
  SetText(caption);
  Invalidate();
}

void TGroupBox::OnPaint(HDC dc) {
  RECT client;
  GetClientRect(Handle(), &client);
  const TSelectedObject font(dc, DefaultFont(bold_));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  RECT frame = client;
  // For example, a font with tmHeight 13 puts the top of the frame 6 pixels down, through the
  // middle of the caption.
  frame.top += metrics.tmHeight / 2;
  DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  const std::wstring caption = ToWide(Text());
  if (!caption.empty()) {
    RECT text{8, 0, client.right - 8, metrics.tmHeight};
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text, DT_CALCRECT | DT_SINGLELINE);
    // The fill reaches 2 pixels past each end of the caption text, which leaves a gap in the frame
    // line on both sides.
    RECT back{text.left - 2, text.top, text.right + 2, text.bottom};
    FillRect(dc, &back, BackgroundBrush());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text, DT_SINGLELINE);
  }
}

}  // namespace fw
