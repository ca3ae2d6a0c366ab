// A panel: a container in its own colour with a raised edge, and the bevel,
// a raised or lowered frame drawn on its parent.
#pragma once

#include <string>

#include "framework/ui/win_control.h"

namespace fw {

enum class TBevelCut { bvNone, bvLowered, bvRaised };

struct TPanelCreateArgs {
  TWinControl* parent = nullptr;   // REQUIRED
  TAlign align = TAlign::alNone;   // alTop: full width at the top, height kept
  int left = 0;
  int top = 0;
  int width = 185;
  int height = 41;
  COLORREF color = ButtonFaceColor();
  TBevelCut bevelOuter = TBevelCut::bvRaised;
  std::string name;
};

class TPanel : public TWinControl {
 public:
  explicit TPanel(const TPanelCreateArgs& args);

 protected:
  void OnPaint(HDC dc) override;

 private:
  TBevelCut bevelOuter_;
};

struct TBevelCreateArgs {
  TWinControl* parent = nullptr;   // REQUIRED
  TAlign align = TAlign::alNone;
  int left = 0;
  int top = 0;
  int width = 50;
  int height = 50;
  TBevelCut style = TBevelCut::bvLowered;
  std::string name;
};

// Draws a frame only; it takes no input and lies below controls created
// after it.
class TBevel : public TWinControl {
 public:
  bool IsGraphicControl() const override { return true; }
  explicit TBevel(const TBevelCreateArgs& args);

 protected:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPaint(HDC dc) override;

 private:
  TBevelCut style_;
};

}  // namespace fw
