// The window helpers under Wine.
#include "setupkit/sk_utils_win.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/ui/gdi_object.h"

namespace setupkit {
namespace {

TEST(WindowHelpers, CenterWindowOnScreen) {
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  struct Case {
    int w, h;
  } cases[] = {{301, 201}, {sw + 300, 100}};
  for (const Case& c : cases) {
    // The window starts at (5, 5), so centring must move it. The second case is 300 pixels wider
    // than the screen.
    HWND wnd = CreateWindowExA(0, "STATIC", "x", WS_POPUP, 5, 5, c.w, c.h, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(wnd, nullptr);
    CenterWindowOnScreen(wnd);
    RECT r{};
    GetWindowRect(wnd, &r);
    // The wider window's x would be negative and is clamped to 0. Its y still centres, since a
    // height of 100 fits.
    EXPECT_EQ(r.left, c.w > sw ? 0 : (sw - c.w) / 2) << c.w;
    EXPECT_EQ(r.top, (sh - c.h) / 2) << c.w;
    EXPECT_EQ(r.right - r.left, c.w);
    DestroyWindow(wnd);
  }
  // Right exceeds sw by 100, so Left first drops to -110. Both edges then shift right by 110: Left
  // 0, Right sw + 110.
  TRect big{-10, 50, sw + 100, 80};
  FitRectToScreen(big);
  EXPECT_EQ(big.Left, 0);
  EXPECT_EQ(big.Right, sw + 110);
}

TEST(WindowHelpers, DropPendingMessageKeepsAQuitRequest) {
  HWND wnd = CreateWindowExA(0, "STATIC", "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  // Two identical messages are queued so the test can tell that only one is removed.
  PostMessageA(wnd, WM_USER + 7, 0, 0);
  PostMessageA(wnd, WM_USER + 7, 0, 0);
  DropPendingMessage(wnd, WM_USER + 7);
  MSG m{};
  EXPECT_TRUE(PeekMessageA(&m, wnd, WM_USER + 7, WM_USER + 7, PM_REMOVE));  // only one was dropped
  EXPECT_FALSE(PeekMessageA(&m, wnd, WM_USER + 7, WM_USER + 7, PM_REMOVE));

  // DropPendingMessage takes the quit request out, then must post it again with the same exit
  // code, 3.
  PostQuitMessage(3);
  DropPendingMessage(nullptr, WM_QUIT);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(m.wParam, 3u);
  DestroyWindow(wnd);
}

TEST(WindowHelpers, ActiveWindowAndModalFrame) {
  HWND a = CreateWindowExA(0, "STATIC", "a", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                           nullptr, nullptr);
  HWND b = CreateWindowExA(0, "STATIC", "b", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                           nullptr, nullptr);
  // a belongs to this thread, so the thread enumeration finds the active window.
  SetActiveWindow(a);
  EXPECT_TRUE(ActiveWindowInThisThread());
  EnableWindow(b, FALSE);  // already disabled: stays so afterwards
  {
    // The frame records only enabled, visible windows. a is disabled and recorded; b, already
    // disabled, is skipped.
    TModalFrame frame;
    EXPECT_FALSE(IsWindowEnabled(a));
  }
  // The destructor re-enables only the recorded windows and re-activates a, the window active when
  // the frame was built.
  EXPECT_TRUE(IsWindowEnabled(a));
  EXPECT_FALSE(IsWindowEnabled(b));
  EXPECT_EQ(GetActiveWindow(), a);
  DestroyWindow(a);
  DestroyWindow(b);
  // With both windows destroyed, no window of this thread matches the active one.
  EXPECT_FALSE(ActiveWindowInThisThread());
}

// A colour bitmap of w x h filled with `fill`, with `dot` at the given points.
TOwnedBitmap Picture(int w, int h, COLORREF fill, COLORREF dot, std::initializer_list<POINT> dots) {
  TOwnedBitmap bmp(CreateCompatibleBitmap(fw::TWindowDC(nullptr).Get(), w, h));
  fw::TMemoryDC dc(nullptr);
  fw::TSelectedObject selection(dc.Get(), bmp.get());
  // Every pixel is set with SetPixel: the fill first, then the dots, which overwrite it.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) SetPixel(dc.Get(), x, y, fill);
  for (POINT p : dots) SetPixel(dc.Get(), p.x, p.y, dot);
  return bmp;
}

// The pixels of a bitmap, row by row.
std::vector<COLORREF> Pixels(HBITMAP bmp, int w, int h) {
  // The bitmap must be free of any other device context here, because a bitmap can be selected
  // into only one at a time.
  fw::TMemoryDC dc(nullptr);
  fw::TSelectedObject selection(dc.Get(), bmp);
  std::vector<COLORREF> px;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px.push_back(GetPixel(dc.Get(), x, y));
  return px;
}

// Distinct colours let each expected pixel be traced to the step that painted it.
const COLORREF kRed = RGB(255, 0, 0), kWhite = RGB(255, 255, 255), kBack = RGB(0, 0, 255),
               kHigh = RGB(0, 255, 0), kShadow = RGB(128, 0, 128);

TEST(DisabledImages, OutlinePixelsAreEmbossed) {
  // Only (1, 1) has the outline colour, so the mask has a single white pixel there.
  TOwnedBitmap src = Picture(4, 4, kWhite, kRed, {{1, 1}});
  for (bool highlight : {true, false}) {
    TOwnedBitmap out = MakeDisabledBitmapEx(src.get(), kRed, kBack, kHigh, kShadow, highlight);
    ASSERT_TRUE(out);
    const std::vector<COLORREF> px = Pixels(out.get(), 4, 4);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        // The shadow sits on the outline pixel. When drawn, the highlight sits one step down and
        // right at (2, 2). Everything else is the back colour.
        COLORREF expected = x == 1 && y == 1 ? kShadow : highlight && x == 2 && y == 2 ? kHigh : kBack;
        EXPECT_EQ(px[static_cast<size_t>(y * 4 + x)], expected) << x << "," << y << " " << highlight;
      }
  }
  // The shadow lies on top where both copies meet.
  TOwnedBitmap diag = Picture(4, 4, kWhite, kRed, {{1, 1}, {2, 2}});
  // Outlines at (1, 1) and (2, 2) give highlight copies at (2, 2) and (3, 3). The shadow is
  // painted last, so (2, 2) turns shadow and only (3, 3) stays highlight.
  TOwnedBitmap out = MakeDisabledBitmapEx(diag.get(), kRed, kBack, kHigh, kShadow, true);
  const std::vector<COLORREF> px = Pixels(out.get(), 4, 4);
  EXPECT_EQ(px[2 * 4 + 2], kShadow);
  EXPECT_EQ(px[3 * 4 + 3], kHigh);
  // A null source returns before any bitmap is created.
  EXPECT_FALSE(MakeDisabledBitmapEx(nullptr, kRed, kBack, kHigh, kShadow, true));
}

TEST(DisabledImages, ImageListImageIsDrawnGreyAndTheBrushRestored) {
  // The list is created with a mask so that ILD_MASK can later draw which pixels are opaque.
  HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR24 | ILC_MASK, 1, 1);
  TOwnedBitmap img = Picture(4, 4, kWhite, RGB(10, 20, 30), {{1, 1}});
  ASSERT_EQ(ImageList_AddMasked(list, img.get(), kWhite), 0);  // white is transparent

  // The canvas is all back colour, so any other colour read later came from the drawing.
  TOwnedBitmap canvasBmp = Picture(8, 8, kBack, kBack, {});
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ oldBmp = SelectObject(dc, canvasBmp.get());
  // A brush of the test's own is selected so the restore can be checked against it.
  HBRUSH mine = CreateSolidBrush(RGB(1, 2, 3));
  HGDIOBJ oldBrush = SelectObject(dc, mine);
  // The opaque pixel (1, 1), drawn at (2, 2), lands in grey on canvas (3, 3). Its highlight copy
  // falls one step further, at (4, 4).
  DrawImageDisabled(list, dc, 2, 2, 0, kHigh, kShadow, true);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), mine);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldBmp);
  // The DC is deleted before Pixels selects the canvas bitmap into a DC of its own.
  DeleteDC(dc);
  DeleteObject(mine);
  ImageList_Destroy(list);

  const std::vector<COLORREF> px = Pixels(canvasBmp.get(), 8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      COLORREF expected = x == 3 && y == 3 ? kShadow : x == 4 && y == 4 ? kHigh : kBack;
      EXPECT_EQ(px[static_cast<size_t>(y * 8 + x)], expected) << x << "," << y;
    }
}

// A parent that erases in blue and paints a red square at (20, 20)-(30, 30).
LRESULT CALLBACK PaintingParent(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The whole client area is filled with blue, and the non-zero return reports the background as
  // erased.
  if (msg == WM_ERASEBKGND) {
    RECT r{};
    GetClientRect(wnd, &r);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(reinterpret_cast<HDC>(wParam), &r, blue);
    DeleteObject(blue);
    return 1;
  }
  // FillRect leaves out the right and bottom edges, so the square covers (20, 20) up to (29, 29).
  if (msg == WM_PRINTCLIENT) {
    RECT r{20, 20, 30, 30};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(reinterpret_cast<HDC>(wParam), &r, red);
    DeleteObject(red);
    return 0;
  }
  return DefWindowProcW(wnd, msg, wParam, lParam);
}

TEST(ParentBackground, TheParentPaintsBehindTheControl) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = PaintingParent;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"SkPaintingParent";
  RegisterClassW(&wc);
  HWND parent = CreateWindowExW(0, L"SkPaintingParent", L"p", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                wc.hInstance, nullptr);
  // The child covers the parent's (15, 15)-(55, 55), so the viewport shifts by (-15, -15). As the
  // parent's only child, it is its own GW_HWNDLAST, so no sibling is painted.
  HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 15, 15, 40, 40, parent, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(child, nullptr);
  // The target is black and the child's size, so any pixel left unpainted would stay black.
  TOwnedBitmap target = Picture(40, 40, RGB(0, 0, 0), RGB(0, 0, 0), {});
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, target.get());
  PaintParentBackground(child, dc);
  POINT origin{};
  GetViewportOrgEx(dc, &origin);
  EXPECT_EQ(origin.x, 0);  // the device context's state is restored
  PaintParentBackground(nullptr, dc);  // no control: nothing
  SelectObject(dc, old);
  DeleteDC(dc);
  const std::vector<COLORREF> px = Pixels(target.get(), 40, 40);
  EXPECT_EQ(px[0], RGB(0, 0, 255));             // the parent's background at the control's corner
  EXPECT_EQ(px[5 * 40 + 5], RGB(255, 0, 0));    // the parent's (20, 20) is the control's (5, 5)
  EXPECT_EQ(px[14 * 40 + 14], RGB(255, 0, 0));
  // (15, 15) is the parent's (30, 30), just outside the square, so blue shows again.
  EXPECT_EQ(px[15 * 40 + 15], RGB(0, 0, 255));
  DestroyWindow(parent);
}

}  // namespace
}  // namespace setupkit
