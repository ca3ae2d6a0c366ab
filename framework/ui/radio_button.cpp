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

}  // namespace

TRadioButton::TRadioButton(const TRadioButtonCreateArgs& args) {
  SetName(args.name);
  CreateSystemWindow(L"BUTTON", 0, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | BS_RADIOBUTTON,
                     args.caption, args.parent->Handle(), args.left, args.top, args.width,
                     args.height);
  if (args.checked) SendMessageW(Handle(), BM_SETCHECK, BST_CHECKED, 0);
}

bool TRadioButton::Checked() const {
  return SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TRadioButton::SetChecked(bool checked) {
  if (Checked() == checked) return;
  SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  if (!checked) return;
  EnumChildWindows(GetParent(Handle()), &UncheckSibling, reinterpret_cast<LPARAM>(this));
  if (onClicked) onClicked();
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
