// A one-line edit box.
#pragma once

#include <functional>
#include <string>

#include "framework/ui/win_control.h"

namespace fw {

struct TEditCreateArgs {
  TWinControl* parent = nullptr;   // REQUIRED
  int left = 0;
  int top = 0;
  int width = 121;
  int height = 21;
  std::string text;                // 1250
  bool readOnly = false;
  std::string name;
};

class TEdit : public TWindow {
 public:
  explicit TEdit(const TEditCreateArgs& args);

  // The text; SetText fires onChange.
  void SetReadOnly(bool readOnly);
  void SelectAll();

  // The text changed (typed or set).
  std::function<void()> onChange;

 protected:
  void OnCommand(WORD code) override;
};

}  // namespace fw
