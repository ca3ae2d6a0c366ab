#include "framework/ui/radio_button.h"

namespace fw {
namespace {

BOOL CALLBACK UncheckSibling(HWND wnd, LPARAM self) {
  auto* radio = dynamic_cast<TRadioButton*>(TWindow::FromHandle(wnd));
  if (radio && reinterpret_cast<LPARAM>(radio) != self && GetParent(wnd) == GetParent(radio->Handle()) &&
      radio->Checked()) {
    radio->SetChecked(false);
  }
  return TRUE;
}

void SetTabStop(HWND wnd, bool tabStop) {
  const LONG style = GetWindowLongW(wnd, GWL_STYLE);
  const LONG wanted = tabStop ? style | WS_TABSTOP : style & ~WS_TABSTOP;
  if (wanted != style) SetWindowLongW(wnd, GWL_STYLE, wanted);
}

// Tab reaches a group of radio buttons once, on its checked button; a group
// with none checked is reached on its first. The system moves the tab stop
// only when a check changes, so a button never checked would keep the one
// it was made with, and Tab and Space could then change the choice unseen.
void PlaceGroupTabStop(HWND parent) {
  HWND first = nullptr;
  bool anyChecked = false;
  for (HWND wnd = GetWindow(parent, GW_CHILD); wnd; wnd = GetWindow(wnd, GW_HWNDNEXT)) {
    auto* radio = dynamic_cast<TRadioButton*>(TWindow::FromHandle(wnd));
    if (!radio) continue;
    if (!first) first = wnd;
    const bool checked = radio->Checked();
    anyChecked = anyChecked || checked;
    SetTabStop(wnd, checked);
  }
  if (first && !anyChecked) SetTabStop(first, true);
}

}  // namespace

TRadioButton::TRadioButton(const TRadioButtonCreateArgs& args) {
  SetName(args.name);
  CreateSystemWindow(L"BUTTON", 0, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | BS_RADIOBUTTON, args.caption,
                     args.parent->Handle(), args.left, args.top, args.width, args.height);
  if (args.checked) SendMessageW(Handle(), BM_SETCHECK, BST_CHECKED, 0);
  PlaceGroupTabStop(args.parent->Handle());
}

bool TRadioButton::Checked() const {
  return SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TRadioButton::SetChecked(bool checked) {
  const bool changed = Checked() != checked;
  if (changed) SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  if (changed && checked) EnumChildWindows(GetParent(Handle()), &UncheckSibling, reinterpret_cast<LPARAM>(this));
  PlaceGroupTabStop(GetParent(Handle()));
  if (changed && checked && onClicked) onClicked();
}

void TRadioButton::FocusArrivedByArrowKey(HWND from) {
  // Only a move within the group is a choice: the focus arriving from
  // another kind of control checks nothing.
  if (dynamic_cast<TRadioButton*>(FromHandle(from)) && GetParent(from) == GetParent(Handle())) SetChecked(true);
}

void TRadioButton::OnCommand(WORD code) {
  if (code == BN_CLICKED) SetChecked(true);
}

HBRUSH TRadioButton::OnCtlColor(HDC dc) {
  // The parent's colour shows through, as on a white panel.
  SetBkMode(dc, TRANSPARENT);
  return nullptr;
}

}  // namespace fw
