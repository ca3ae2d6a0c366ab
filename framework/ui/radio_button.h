// A radio button. Checking one unchecks the other radio buttons of the same
// parent (put each group in its own group box or panel). Of a group only
// the checked button is a tab stop, or the first one while none is checked.
#pragma once

#include <functional>
#include <string>

#include "framework/ui/win_control.h"

namespace fw {

struct TRadioButtonCreateArgs {
  TWinControl* parent = nullptr;   // REQUIRED
  int left = 0;
  int top = 0;
  int width = 113;
  int height = 17;
  std::string caption;             // 1250
  bool checked = false;            // initial state; fires no event
  std::string name;
};

class TRadioButton : public TWindow {
 public:
  explicit TRadioButton(const TRadioButtonCreateArgs& args);

  bool Checked() const;
  // Checks or unchecks the button. Checking an unchecked button unchecks its
  // siblings and then calls onClicked, as a click does; unchecking calls
  // nothing. A disabled button can be checked.
  void SetChecked(bool checked);

  // A click by the user (or the UI driver) checks the button, and so does
  // an arrow key that moves the focus to it from another button of its
  // group, as the platform's radio buttons do.
  std::function<void()> onClicked;

  void FocusArrivedByArrowKey(HWND from) override;

 protected:
  void OnCommand(WORD code) override;
  HBRUSH OnCtlColor(HDC dc) override;
};

}  // namespace fw
