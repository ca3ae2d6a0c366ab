// A group box: a framed, captioned container. Controls created with the
// group box as parent are placed relative to its top-left corner, and radio
// buttons inside it form one group.
#pragma once

#include <string>

#include "framework/ui/win_control.h"

namespace fw {

struct TGroupBoxCreateArgs {
  TWinControl* parent = nullptr;   // REQUIRED
  int left = 0;
  int top = 0;
  int width = 185;
  int height = 105;
  std::string caption;             // 1250
  bool bold = false;               // bold caption (children keep the normal font)
  std::string name;
};

class TGroupBox : public TWinControl {
 public:
  explicit TGroupBox(const TGroupBoxCreateArgs& args);

  std::string Caption() const { return Text(); }
  void SetCaption(const std::string& caption);

 protected:
  // Draws the etched frame and the caption on it.
  void OnPaint(HDC dc) override;

 private:
  bool bold_;
};

}  // namespace fw
