/*
 * Wraps the platform's one-line edit control: the constructor creates it with horizontal
 * auto-scroll and, when asked, read-only, and OnCommand passes each EN_CHANGE on to onChange when
 * one is set.
 */
#include "framework/ui/edit.h"

namespace fw {

TEdit::TEdit(const TEditCreateArgs& args) {
  DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | ES_AUTOHSCROLL;
  if (args.readOnly) style |= ES_READONLY;
  SetName(args.name);
  CreateSystemWindow(L"EDIT", WS_EX_CLIENTEDGE, style, args.text, args.parent->Handle(), args.left,
                     args.top, args.width, args.height);
}

void TEdit::SetReadOnly(bool readOnly) { SendMessageW(Handle(), EM_SETREADONLY, readOnly, 0); }

// A start of 0 and an end of -1 select from the first character to the end of the text.
void TEdit::SelectAll() { SendMessageW(Handle(), EM_SETSEL, 0, -1); }

void TEdit::OnCommand(WORD code) {
  if (code == EN_CHANGE && onChange) onChange();
}

}  // namespace fw
