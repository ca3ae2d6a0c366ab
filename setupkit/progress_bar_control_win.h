// The platform's progress bar window (msctls_progress32) as a control whose
// progress properties the Progress... functions can write by name: it is a
// TProgressBar to the progress list, with the integer properties "Max",
// "Min" and "Position".
#pragma once

#include <windows.h>

#include <cstdint>
#include <string_view>

#include "setupkit/progress_list.h"

namespace setupkit {

class TProgressBarControl : public TPropertyControl {
 public:
  // REQUIRES: `wnd` is a progress bar window that outlives this adapter; the
  // adapter does not own it.
  explicit TProgressBarControl(HWND wnd) : wnd_(wnd) {}

  const TControlClass& ClassType() const override { return ProgressBarClass; }

  // "Max" and "Min" set one end of the bar's 32-bit range and keep the
  // other; "Position" moves the bar (the control clamps it to the range).
  // The window repaints itself. False, with nothing sent, for any other name.
  bool SetIntProperty(std::string_view name, int32_t value) override;

  HWND Handle() const { return wnd_; }

 private:
  HWND wnd_;
};

}  // namespace setupkit
