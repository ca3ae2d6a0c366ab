// A static text, painted by the framework: word-wrapped within its width,
// in the parent's colour, or transparent (the parent's colour and any picture
// beneath it show through, as for a caption over a splash image). With width
// 0 the label sizes itself to its one-line caption. Labels take no clicks.
#pragma once

#include <string>

#include "framework/ui/win_control.h"

namespace fw {

enum class TAlignment { taLeftJustify, taCenter, taRightJustify };

struct TLabelCreateArgs {
  TWinControl* parent = nullptr;   // REQUIRED
  int left = 0;
  int top = 0;
  int width = 0;                   // 0: sized to the caption
  int height = 0;
  std::string caption;             // 1250; "&" marks an access key
  bool transparent = false;
  TAlignment alignment = TAlignment::taLeftJustify;
  bool bold = false;
  bool showAccelChar = true;       // false: "&" is shown as it stands
  std::string name;
};

class TLabel : public TWindow {
 public:
  bool IsGraphicControl() const override { return true; }
  explicit TLabel(const TLabelCreateArgs& args);

  std::string Caption() const { return Text(); }
  // Sets the caption and repaints.
  void SetCaption(const std::string& caption);

 protected:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void SizeToCaption();
  UINT TextFormat() const;
  void Paint(HDC dc);

  bool transparent_;
  bool autoSize_;
  bool bold_;
  bool showAccelChar_;
  TAlignment alignment_;
};

}  // namespace fw
