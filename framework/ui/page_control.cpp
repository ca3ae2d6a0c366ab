/*
 * Keeps a page control, sized by its alignment, and its pages, which add themselves on
 * construction and remove themselves on destruction. pages_ holds them in creation order, and a
 * page's index is its place there. Only SetActivePageIndex shows or hides pages.
 */
#include "framework/ui/page_control.h"

#include <algorithm>

namespace fw {

TPageControl::TPageControl(const TPageControlCreateArgs& args) {
  SetColor(args.parent->Color());
  SetName(args.name);
  const RECT r = AlignedBounds(*args.parent, args.align, args.left, args.top, args.width, args.height);
  CreateContainer(0, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, "", args.parent->Handle(), r.left,
                  r.top, r.right - r.left, r.bottom - r.top);
}

void TPageControl::SetActivePageIndex(int index) {
  // Any out-of-range index, such as 3 with three pages, becomes -1: every page is hidden and none
  // is active.
  if (index < 0 || index >= PageCount()) index = -1;
  activePage_ = index;
  for (int i = 0; i < PageCount(); ++i) {
    if (i != index) pages_[i]->SetVisible(false);
  }
  if (index >= 0) pages_[index]->SetVisible(true);
}

void TPageControl::AddPage(TTabSheet* page) { pages_.push_back(page); }

void TPageControl::RemovePage(TTabSheet* page) {
  const auto it = std::find(pages_.begin(), pages_.end(), page);
  if (it == pages_.end()) return;
  const int index = static_cast<int>(it - pages_.begin());
  pages_.erase(it);
  // Indices after the removed page drop by one, so activePage_ follows its page: with A, B, C and
  // C active at 2, removing B leaves C active at 1. Visibility is left as it is.
  if (activePage_ == index) activePage_ = -1;
  else if (activePage_ > index) --activePage_;
}

TTabSheet::TTabSheet(const TTabSheetCreateArgs& args) : pageControl_(args.pageControl) {
  SetColor(args.color);
  SetName(args.name);
  CreateContainer(0, WS_CHILD | WS_CLIPSIBLINGS, args.caption, pageControl_->Handle(), 0, 0,
                  pageControl_->ClientWidth(), pageControl_->ClientHeight());
  pageControl_->AddPage(this);
}

TTabSheet::~TTabSheet() { pageControl_->RemovePage(this); }

int TTabSheet::PageIndex() const {
  const auto& pages = pageControl_->pages_;
  const auto it = std::find(pages.begin(), pages.end(), this);
  return it == pages.end() ? -1 : static_cast<int>(it - pages.begin());
}

}  // namespace fw
