#include "setupkit/sk_utils_win.h"

namespace setupkit {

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
