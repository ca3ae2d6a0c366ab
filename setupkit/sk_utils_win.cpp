#include "setupkit/sk_utils_win.h"

#include "framework/ui/gdi_object.h"
#include "framework/ui/window.h"

namespace setupkit {

namespace {
// A memory device context for the screen with one object selected into it;
// the selection is undone before the context goes.
struct MemoryDC {
  explicit MemoryDC(HGDIOBJ selected) : dc(nullptr), selection(dc.Get(), selected) {}
  HDC get() const { return dc.Get(); }
  fw::TMemoryDC dc;
  fw::TSelectedObject selection;
};

// A solid brush selected into a device context while it lives.
struct BrushIn {
  BrushIn(HDC dc, TColor color) : brush(CreateSolidBrush(ColorToRGB(color))), selection(dc, brush.Get()) {}
  fw::TBrushHandle brush;
  fw::TSelectedObject selection;
};

// Paints the selected brush where the mask is white and keeps the
// destination where it is black.
constexpr DWORD kRopBrushThroughMask = 0xE20746;

// Copies a monochrome mask onto dest at (x, y) in `color`, through the mask's
// white pixels when whiteIsPaint, else through its black ones.
void PaintThroughMask(HDC dest, int x, int y, int w, int h, HDC mask, TColor color, bool whiteIsPaint) {
  BrushIn brush(dest, color);
  const COLORREF oldText = SetTextColor(dest, whiteIsPaint ? RGB(0, 0, 0) : RGB(255, 255, 255));
  const COLORREF oldBack = SetBkColor(dest, whiteIsPaint ? RGB(255, 255, 255) : RGB(0, 0, 0));
  BitBlt(dest, x, y, w, h, mask, 0, 0, kRopBrushThroughMask);
  SetTextColor(dest, oldText);
  SetBkColor(dest, oldBack);
}
}  // namespace

COLORREF ColorToRGB(TColor color) {
  if ((color & 0x80000000u) != 0) return GetSysColor(static_cast<int>(color & 0xFF));
  return static_cast<COLORREF>(color & 0x00FFFFFFu);
}

TOwnedBitmap MakeDisabledBitmapEx(HBITMAP source, TColor outline, TColor back, TColor highlight, TColor shadow,
                                  bool drawHighlight) {
  BITMAP info{};
  if (source == nullptr || GetObject(source, sizeof info, &info) == 0) return nullptr;
  const int w = info.bmWidth, h = info.bmHeight;
  TOwnedBitmap result(CreateCompatibleBitmap(fw::TWindowDC(nullptr).Get(), w, h));
  TOwnedBitmap mask(CreateBitmap(w, h, 1, 1, nullptr));
  if (!result || !mask) return nullptr;
  {
    // Colour to monochrome: the source pixels of the source DC's background
    // colour become white, all others black; a monochrome source is copied.
    MemoryDC src(source);
    MemoryDC m(mask.get());
    SetBkColor(src.get(), ColorToRGB(outline));
    BitBlt(m.get(), 0, 0, w, h, src.get(), 0, 0, SRCCOPY);
  }
  MemoryDC r(result.get());
  MemoryDC m(mask.get());
  {
    BrushIn fill(r.get(), back);
    PatBlt(r.get(), 0, 0, w, h, PATCOPY);
  }
  if (drawHighlight) PaintThroughMask(r.get(), 1, 1, w, h, m.get(), highlight, true);
  PaintThroughMask(r.get(), 0, 0, w, h, m.get(), shadow, true);
  return result;
}

TOwnedBitmap MakeDisabledBitmap(HBITMAP source, TColor outline) {
  return MakeDisabledBitmapEx(source, outline, clBtnFace, clBtnHighlight, clBtnShadow, true);
}

void DrawImageDisabled(HIMAGELIST list, HDC canvas, int x, int y, int index, TColor highlight, TColor grey,
                       bool drawHighlight) {
  int w = 0, h = 0;
  if (!ImageList_GetIconSize(list, &w, &h)) return;
  TOwnedBitmap mask(CreateBitmap(w, h, 1, 1, nullptr));
  if (!mask) return;
  MemoryDC m(mask.get());
  PatBlt(m.get(), 0, 0, w, h, WHITENESS);
  // The image's mask: transparent pixels white, opaque ones black.
  ImageList_Draw(list, index, m.get(), 0, 0, ILD_MASK);
  if (drawHighlight) PaintThroughMask(canvas, x + 1, y + 1, w, h, m.get(), highlight, false);
  PaintThroughMask(canvas, x, y, w, h, m.get(), grey, false);
}

void FitRectToScreen(TRect& r) {
  FitRectToScreenSize(r, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

void CenterWindowOnScreen(HWND window) {
  RECT r{};
  if (!GetWindowRect(window, &r)) return;
  int32_t x = 0, y = 0;
  CenteredOrigin(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), r.right - r.left, r.bottom - r.top,
                 x, y);
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
}

void DropPendingMessage(HWND window, UINT msg) {
  MSG m{};
  if (PeekMessageA(&m, window, msg, msg, PM_REMOVE) && m.message == WM_QUIT)
    PostQuitMessage(static_cast<int>(m.wParam));
}

namespace {
struct ActiveSearch {
  HWND active;
  bool found;
};
BOOL CALLBACK FindActive(HWND wnd, LPARAM data) {
  auto* s = reinterpret_cast<ActiveSearch*>(data);
  if (wnd != s->active) return TRUE;
  s->found = true;
  return FALSE;
}

BOOL CALLBACK DisableOne(HWND wnd, LPARAM data) {
  if (IsWindowVisible(wnd) && IsWindowEnabled(wnd)) {
    reinterpret_cast<std::vector<HWND>*>(data)->push_back(wnd);
  }
  return TRUE;
}
}  // namespace

namespace {
// Flags our object behind a window as painting a copy while it lives.
class TPaintingCopy {
 public:
  explicit TPaintingCopy(HWND wnd) : object_(fw::TWindow::FromHandle(wnd)) {
    if (object_) object_->SetPaintingCopy(true);
  }
  TPaintingCopy(const TPaintingCopy&) = delete;
  TPaintingCopy& operator=(const TPaintingCopy&) = delete;
  ~TPaintingCopy() {
    if (object_) object_->SetPaintingCopy(false);
  }

 private:
  fw::TWindow* object_;
};

// A window's rectangle in its parent's client co-ordinates.
RECT BoundsInParent(HWND wnd, HWND parent) {
  RECT r{};
  GetWindowRect(wnd, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}
}  // namespace

void PaintParentBackground(HWND control, HDC dc) {
  HWND parent = control != nullptr ? GetParent(control) : nullptr;
  if (parent == nullptr || dc == nullptr) return;
  TPaintingCopy parentCopy(parent);
  const RECT self = BoundsInParent(control, parent);
  const int dx = -self.left, dy = -self.top;
  RECT client{};
  GetClientRect(parent, &client);
  // WM_PRINTCLIENT stands for "paint yourself into this device context",
  // which the system's classes understand too.
  {
    const int state = SaveDC(dc);
    SetViewportOrgEx(dc, dx, dy, nullptr);
    IntersectClipRect(dc, client.left, client.top, client.right, client.bottom);
    SendMessageW(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    SendMessageW(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    RestoreDC(dc, state);
  }
  // Graphic controls lie lowest in the parent's z-order, the later above
  // the earlier: walk up from the bottom to the control itself.
  for (HWND sibling = GetWindow(control, GW_HWNDLAST); sibling && sibling != control;
       sibling = GetWindow(sibling, GW_HWNDPREV)) {
    fw::TWindow* object = fw::TWindow::FromHandle(sibling);
    if (!object || !object->IsGraphicControl() || !object->Visible()) continue;
    const RECT theirs = BoundsInParent(sibling, parent);
    RECT overlap{};
    if (!IntersectRect(&overlap, &self, &theirs)) continue;
    TPaintingCopy copy(sibling);
    const int state = SaveDC(dc);
    SetViewportOrgEx(dc, theirs.left + dx, theirs.top + dy, nullptr);
    IntersectClipRect(dc, 0, 0, theirs.right - theirs.left, theirs.bottom - theirs.top);
    SendMessageW(sibling, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    RestoreDC(dc, state);
  }
}

bool ActiveWindowInThisThread() {
  ActiveSearch s{GetActiveWindow(), false};
  EnumThreadWindows(GetCurrentThreadId(), FindActive, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

TModalFrame::TModalFrame() : active_(GetActiveWindow()) {
  EnumThreadWindows(GetCurrentThreadId(), DisableOne, reinterpret_cast<LPARAM>(&disabled_));
  for (HWND w : disabled_) EnableWindow(w, FALSE);
}

TModalFrame::~TModalFrame() {
  for (HWND w : disabled_)
    if (IsWindow(w)) EnableWindow(w, TRUE);
  if (active_ != nullptr && IsWindow(active_)) SetActiveWindow(active_);
}

}  // namespace setupkit
