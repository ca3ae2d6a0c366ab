// A timer: calls onTimer every Interval milliseconds while Enabled, on the
// user-interface thread, from the event loop.
#pragma once

#include <functional>

#include "framework/ui/window.h"

namespace fw {

struct TTimerCreateArgs {
  bool enabled = true;
  unsigned interval = 1000;   // milliseconds; 0 stops the timer
};

class TTimer : public TWindow {
 public:
  explicit TTimer(const TTimerCreateArgs& args);
  ~TTimer() override;

  bool Enabled() const { return enabled_; }
  // Starts or stops the timer; starting restarts the interval.
  void SetEnabled(bool enabled);
  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned interval);

  std::function<void()> onTimer;

 protected:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Update();

  bool enabled_;
  unsigned interval_;
};

}  // namespace fw
