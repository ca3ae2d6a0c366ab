// Started once at the beginning of a Wine session, with its output detached:
// the first window and the first OLE apartment of a session start Wine's
// desktop and RPC helper processes, which live until the session ends and
// would otherwise inherit, and hold open, the output pipe of whichever test
// happened to start them.
#include <windows.h>
#include <ole2.h>

int main() {
  OleInitialize(nullptr);
  HWND wnd = CreateWindowExA(0, "STATIC", "warm-up", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr,
                             nullptr, GetModuleHandleA(nullptr), nullptr);
  if (wnd != nullptr) DestroyWindow(wnd);
  OleUninitialize();
  return 0;
}
