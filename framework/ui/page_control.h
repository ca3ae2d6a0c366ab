// A page control whose tabs are hidden: the program alone switches pages.
// Each TTabSheet fills the page control; only the active page is visible.
#pragma once

#include <string>
#include <vector>

#include "framework/ui/win_control.h"

namespace fw {

class TTabSheet;

struct TPageControlCreateArgs {
  TWinControl* parent = nullptr;   // REQUIRED
  TAlign align = TAlign::alNone;   // alClient: fills the parent
  int left = 0;
  int top = 0;
  int width = 289;
  int height = 193;
  std::string name;
};

class TPageControl : public TWinControl {
 public:
  explicit TPageControl(const TPageControlCreateArgs& args);

  int PageCount() const { return static_cast<int>(pages_.size()); }
  // Index of the visible page, -1 when none.
  int ActivePageIndex() const { return activePage_; }
  // Shows page index and hides the others; an index out of range hides all.
  void SetActivePageIndex(int index);

 private:
  friend class TTabSheet;
  void AddPage(TTabSheet* page);
  void RemovePage(TTabSheet* page);

  std::vector<TTabSheet*> pages_;   // not owned; in creation order = page index
  int activePage_ = -1;
};

struct TTabSheetCreateArgs {
  TPageControl* pageControl = nullptr;   // REQUIRED
  std::string caption;                   // 1250 (never shown: tabs are hidden)
  COLORREF color = ButtonFaceColor();
  std::string name;
};

class TTabSheet : public TWinControl {
 public:
  // Creates the page, hidden, as the next page index of its page control.
  explicit TTabSheet(const TTabSheetCreateArgs& args);
  ~TTabSheet() override;

  int PageIndex() const;

 private:
  TPageControl* pageControl_;   // not owned; outlives the page
};

}  // namespace fw
