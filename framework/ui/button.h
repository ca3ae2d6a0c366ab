// A push button. Enter presses the form's default button and Escape its
// cancel button; a button with a modal result closes a modal form with it.
#pragma once

#include <functional>
#include <string>

#include "framework/ui/win_control.h"

namespace fw {

struct TButtonCreateArgs {
  TWinControl* parent = nullptr;   // REQUIRED: the form or container
  int left = 0;
  int top = 0;
  int width = 75;
  int height = 25;
  std::string caption;             // 1250; "&" marks the access key
  bool isDefault = false;          // Enter presses it
  bool isCancel = false;           // Escape presses it
  bool bold = false;
  int modalResult = 0;             // set on the form when clicked (mrNone: none)
  std::string name;
};

class TButton : public TWindow {
 public:
  // Creates the button. REQUIRES: args.parent is created.
  explicit TButton(const TButtonCreateArgs& args);
  ~TButton() override;

  std::string Caption() const { return Text(); }
  void SetCaption(const std::string& caption) { SetText(caption); }
  int ModalResult() const { return modalResult_; }

  // Presses the button as a click does, when it is enabled and visible: sets
  // the form's modal result (if the button has one), then calls onClicked.
  void Click();

  std::function<void()> onClicked;

 protected:
  void OnCommand(WORD code) override;

 private:
  int modalResult_;
};

}  // namespace fw
