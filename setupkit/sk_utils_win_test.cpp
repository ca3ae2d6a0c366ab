// The window helpers under Wine.
#include "setupkit/sk_utils_win.h"

#include <gtest/gtest.h>

namespace setupkit {
namespace {

TEST(WindowHelpers, CenterWindowOnScreen) {
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  struct Case {
    int w, h;
  } cases[] = {{301, 201}, {sw + 300, 100}};
  for (const Case& c : cases) {
    HWND wnd = CreateWindowExA(0, "STATIC", "x", WS_POPUP, 5, 5, c.w, c.h, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(wnd, nullptr);
    CenterWindowOnScreen(wnd);
    RECT r{};
    GetWindowRect(wnd, &r);
    EXPECT_EQ(r.left, c.w > sw ? 0 : (sw - c.w) / 2) << c.w;
    EXPECT_EQ(r.top, (sh - c.h) / 2) << c.w;
    EXPECT_EQ(r.right - r.left, c.w);
    DestroyWindow(wnd);
  }
  TRect big{-10, 50, sw + 100, 80};
  FitRectToScreen(big);
  EXPECT_EQ(big.Left, 0);
  EXPECT_EQ(big.Right, sw + 110);
}

TEST(WindowHelpers, DropPendingMessageKeepsAQuitRequest) {
  HWND wnd = CreateWindowExA(0, "STATIC", "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  PostMessageA(wnd, WM_USER + 7, 0, 0);
  PostMessageA(wnd, WM_USER + 7, 0, 0);
  DropPendingMessage(wnd, WM_USER + 7);
  MSG m{};
  EXPECT_TRUE(PeekMessageA(&m, wnd, WM_USER + 7, WM_USER + 7, PM_REMOVE));  // only one was dropped
  EXPECT_FALSE(PeekMessageA(&m, wnd, WM_USER + 7, WM_USER + 7, PM_REMOVE));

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
  SetActiveWindow(a);
  EXPECT_TRUE(ActiveWindowInThisThread());
  EnableWindow(b, FALSE);  // already disabled: stays so afterwards
  {
    TModalFrame frame;
    EXPECT_FALSE(IsWindowEnabled(a));
  }
  EXPECT_TRUE(IsWindowEnabled(a));
  EXPECT_FALSE(IsWindowEnabled(b));
  EXPECT_EQ(GetActiveWindow(), a);
  DestroyWindow(a);
  DestroyWindow(b);
  EXPECT_FALSE(ActiveWindowInThisThread());
}

}  // namespace
}  // namespace setupkit
