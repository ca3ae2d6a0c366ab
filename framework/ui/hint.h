// The hint of one control: a tooltip that shows a short text when the mouse
// rests over the control. The control is asked for the text each time the
// tip would show (TTN_GETDISPINFO reaches it as WM_NOTIFY), so a control
// that shows no hint just answers with nothing.
#pragma once

#include <windows.h>

#include <string>

namespace fw {

class THintTip {
 public:
  // A tip for `control`, which relays its mouse messages to the tip.
  // Throws EOSError when Windows refuses.
  explicit THintTip(HWND control);
  THintTip(const THintTip&) = delete;
  THintTip& operator=(const THintTip&) = delete;
  ~THintTip();

  HWND Handle() const { return tip_; }
  // For the control's WM_NOTIFY: when it is the tip asking for its text,
  // answers `hint` (1250; only the part before a "|", the short hint) and
  // returns true.
  bool AnswerTextRequest(LPARAM lParam, const std::string& hint);
  // Hides the tip while it shows.
  void Hide();

 private:
  HWND tip_;            // owned
  HWND control_;
  std::wstring text_;   // the last answer; the tip reads it after we return
};

// The short hint: the text before the first "|".
std::string ShortHint(const std::string& hint);

}  // namespace fw
