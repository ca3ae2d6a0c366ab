/*
 * Creates a Win32 push button under its parent and registers it with its form as the default or
 * cancel button. The system's BN_CLICKED notification reaches OnCommand, which runs the same Click
 * path a program call does: it sets the form's modal result, then calls onClicked. The destructor
 * unregisters the button, so the form is left holding no pointer to it.
 */
#include "framework/ui/button.h"

#include "framework/ui/form.h"

namespace fw {

TButton::TButton(const TButtonCreateArgs& args) : modalResult_(args.modalResult) {
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS |
                      (args.isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
  SetName(args.name);
  CreateSystemWindow(L"BUTTON", 0, style, args.caption, args.parent->Handle(), args.left, args.top,
                     args.width, args.height);
  if (args.bold) SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(DefaultFont(true)), FALSE);
  if (TForm* form = TForm::OfWindow(Handle())) {
    if (args.isDefault) form->SetDefaultButton(this);
    if (args.isCancel) form->SetCancelButton(this);
  }
}

TButton::~TButton() {
  if (TForm* form = TForm::OfWindow(Handle())) {
    if (form->DefaultButton() == this) form->SetDefaultButton(nullptr);
    if (form->CancelButton() == this) form->SetCancelButton(nullptr);
  }
}

void TButton::Click() {
  // A disabled or hidden button ignores Click, just as it ignores the user.
  if (!Handle() || !IsWindowEnabled(Handle()) || !IsWindowVisible(Handle())) return;
  if (modalResult_ != mrNone) {
    // The modal result is set before onClicked runs, so the handler already sees it on the form.
    if (TForm* form = TForm::OfWindow(Handle())) form->SetModalResult(modalResult_);
  }
  if (onClicked) onClicked();
}

void TButton::OnCommand(WORD code) {
  if (code == BN_CLICKED) Click();
}

}  // namespace fw
