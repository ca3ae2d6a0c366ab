/*
 * A container window keeps a colour and its solid brush, fills its background with that brush, and
 * hands painting to OnPaint, both for screen paints and for WM_PRINTCLIENT. Its BackgroundColor
 * and BackgroundBrush overrides are what TWindow gives children asking for static and button
 * colours. That is why SetColor repaints the children too.
 */
#include "framework/ui/win_control.h"

namespace fw {

COLORREF ButtonFaceColor() { return GetSysColor(COLOR_BTNFACE); }

TWinControl::TWinControl() : color_(ButtonFaceColor()), brush_(CreateSolidBrush(color_)) {}

void TWinControl::SetColor(COLORREF color) {
  color_ = color;
  brush_.Reset(CreateSolidBrush(color));
  if (Handle()) RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

int TWinControl::ClientWidth() const {
  RECT rect{};
  // Without a window the rect stays zeroed, so both sizes are 0.
  if (Handle()) GetClientRect(Handle(), &rect);
  return rect.right;
}

int TWinControl::ClientHeight() const {
  RECT rect{};
  if (Handle()) GetClientRect(Handle(), &rect);
  return rect.bottom;
}

void TWinControl::CreateContainer(DWORD exStyle, DWORD style, const std::string& text, HWND parent,
                                  int left, int top, int width, int height) {
  CreateOwnWindow(exStyle | WS_EX_CONTROLPARENT, style | WS_CLIPCHILDREN, text, parent, left, top,
                  width, height);
}

namespace {
BOOL CALLBACK TellSysColorChange(HWND child, LPARAM) {
  SendMessageW(child, WM_SYSCOLORCHANGE, 0, 0);
  return TRUE;
}
}  // namespace

LRESULT TWinControl::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: {
      RECT rect;
      GetClientRect(Handle(), &rect);
      FillRect(reinterpret_cast<HDC>(wParam), &rect, brush_.Get());
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // BeginPaint and EndPaint validate the update region; without them WM_PAINT would keep
      // coming.
      HDC dc = BeginPaint(Handle(), &paint);
      OnPaint(dc);
      EndPaint(Handle(), &paint);
      return 0;
    }
    case WM_SYSCOLORCHANGE:
      // Only top-level windows hear of it from the system; every control
      // beneath (within system controls too) is told here.
      if (!(GetWindowLongW(Handle(), GWL_STYLE) & WS_CHILD)) {
        // EnumChildWindows reaches every descendant, so only a top-level window sends. Nested
        // containers, being children, do not send it again.
        EnumChildWindows(Handle(), TellSysColorChange, 0);
      }
      return DefWindowProcW(Handle(), message, wParam, lParam);
    case WM_PRINTCLIENT:
      // Painted into another image (behind a see-through control).
      if (lParam & PRF_ERASEBKGND) SendMessageW(Handle(), WM_ERASEBKGND, wParam, 0);
      OnPaint(reinterpret_cast<HDC>(wParam));
      return 0;
    default:
      return TWindow::WndProc(message, wParam, lParam);
  }
}

RECT AlignedBounds(const TWinControl& parent, TAlign align, int left, int top, int width,
                   int height) {
  switch (align) {
    case TAlign::alTop:
      // alTop ignores left, top and width: a parent 400 wide and a height of 41 give {0, 0, 400,
      // 41}.
      return RECT{0, 0, parent.ClientWidth(), height};
    case TAlign::alClient:
      return RECT{0, 0, parent.ClientWidth(), parent.ClientHeight()};
    case TAlign::alNone:
    default:
      return RECT{left, top, left + width, top + height};
  }
}

}  // namespace fw
