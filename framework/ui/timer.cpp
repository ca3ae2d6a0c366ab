/*
 * A timer on a message-only window. Update kills timer id 1 and restarts it only while enabled
 * with a nonzero interval, so every setter restarts the count.
 */
#include "framework/ui/timer.h"

namespace fw {

TTimer::TTimer(const TTimerCreateArgs& args) : enabled_(args.enabled), interval_(args.interval) {
  // A message-only window receives the timer's messages.
  CreateOwnWindow(0, 0, "", HWND_MESSAGE, 0, 0, 0, 0);
  Update();
}

TTimer::~TTimer() {
  if (Handle()) KillTimer(Handle(), 1);
}

void TTimer::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Update();
}

void TTimer::SetInterval(unsigned interval) {
  interval_ = interval;
  Update();
}

void TTimer::Update() {
  KillTimer(Handle(), 1);
  if (enabled_ && interval_ > 0) SetTimer(Handle(), 1, interval_, nullptr);
}

LRESULT TTimer::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == 1) {
    // A WM_TIMER already queued may still arrive after the timer is disabled; checking enabled_
    // drops it.
    if (enabled_ && onTimer) onTimer();
    return 0;
  }
  return TWindow::WndProc(message, wParam, lParam);
}

}  // namespace fw
