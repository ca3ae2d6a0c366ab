// The kit's window helpers on Windows: screen placement, the message remover,
// the active-window test and the modal frame around shell dialogs.
#pragma once

#include <windows.h>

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
