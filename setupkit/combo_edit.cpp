/*
 * Turns a system EDIT control into a one-line field with a speed button on its right: the button
 * sits in a plain host window that is a child of the edit, and every edit message passes through
 * SubclassProc into EditProc before the original edit procedure. A button click or the ClickKey
 * goes through RunButtonAction to ButtonAction, which raises onButtonClick and opens or closes the
 * popup, if one is set. Values move between edit and popup only through PassValueToPopup,
 * FetchPopupValue, PopupAcceptsValue and TakePopupValue, whose base versions do nothing.
 * ownSelection_ records that the edit itself selected the whole text, and PlaceButton with
 * UpdateEditRect keeps the text area clear of the button.
 */
#include "setupkit/combo_edit.h"

#include "framework/ui/application.h"
#include "framework/ui/form.h"
#include "framework/ui/gdi_object.h"
#include "framework/ui/ui_text.h"

namespace setupkit {
namespace {

// The same identifier has to reach SetWindowSubclass and both RemoveWindowSubclass calls, or
// removal would not find the hook.
constexpr UINT_PTR kSubclassId = 0x534B;   // this object's hook on the edit
constexpr int kOemCombo = 32738;            // the system's combo-box arrow bitmap

// GetKeyState reports the key as of the message being handled, not as it is now; the high bit set
// means down.
bool KeyDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// The key of a key-down message with the shift keys held, as a shortcut.
TShortCut PressedShortCut(UINT message, WPARAM wParam) {
  // A WM_SYSKEYDOWN counts as Alt held even when the Alt key state is not read as down.
  return ShortCutOf(static_cast<uint16_t>(wParam), KeyDown(VK_SHIFT), KeyDown(VK_CONTROL),
                    message == WM_SYSKEYDOWN || KeyDown(VK_MENU));
}

}  // namespace

// The plain child window of the edit that holds the button.
class TCustomComboEdit::THost : public fw::TWindow {
 public:
  THost(HWND edit, int width, int height) {
    // Made at 0,0 with the button's width and the edit's height; PlaceButton moves it into place
    // afterwards.
    CreateOwnWindowOfClass(L"TEditButtonHost", 0, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, "",
                           edit, 0, 0, width, height);
  }
};

// ---------------------------------------------------------------- TEditButton

TEditButton::TEditButton(TCustomComboEdit& edit, HWND host, int width, int height)
    : TSkSpeedButton(TSkSpeedButtonCreateArgs{host, 0, 0, width, height, "", ""}), edit_(edit) {
  SetParentShowHint(true);
}

// SkipNextClick is set by MouseDown when the press closed an open popup; the click that follows
// the release is swallowed once, since passing it on through onClick to ButtonAction would open
// the popup again.
void TEditButton::Click() {
  if (SkipNextClick) {
    SkipNextClick = false;
    return;
  }
  TSkSpeedButton::Click();
}

// Pressed buttons keep the base look; otherwise two columns are redrawn: x 0 in the face colour
// down to row height-2, and x 1 in the highlight colour from row 1 to height-3, since LineTo
// leaves out its end point.
void TEditButton::Paint(HDC dc, int width, int height) {
  TSkSpeedButton::Paint(dc, width, height);
  if (State() == bsDown) return;
  // The edge towards the text blends into the edit.
  fw::TGdiObject<HPEN> face(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE)));
  fw::TGdiObject<HPEN> light(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT)));
  HGDIOBJ old = SelectObject(dc, face.Get());
  MoveToEx(dc, 0, 0, nullptr);
  LineTo(dc, 0, height - 1);
  SelectObject(dc, light.Get());
  MoveToEx(dc, 1, 1, nullptr);
  LineTo(dc, 1, height - 2);
  // The old pen goes back first, so neither pen is still selected in the DC when its wrapper
  // releases it at the end of the method.
  SelectObject(dc, old);
}

// A left press while the popup is shown closes it, keeping its value, and marks the coming click
// for skipping. Any other left press moves the focus to the edit first if it is an enabled,
// visible tab stop, so typing goes on there after the click.
void TEditButton::MouseDown(bool left, int x, int y) {
  if (left) {
    SkipNextClick = edit_.Popup() != nullptr && edit_.PopupVisible();
    if (SkipNextClick) {
      edit_.ClosePopup(true);
      TSkSpeedButton::MouseDown(left, x, y);
      return;
    }
    HWND edit = edit_.Handle();
    const LONG style = GetWindowLongW(edit, GWL_STYLE);
    if ((style & WS_TABSTOP) && IsWindowEnabled(edit) && IsWindowVisible(edit) && GetFocus() != edit) {
      ::SetFocus(edit);
    }
  }
  TSkSpeedButton::MouseDown(left, x, y);
}

// ---------------------------------------------------------------- TCustomComboEdit

TCustomComboEdit::TCustomComboEdit(const TComboEditCreateArgs& args, DWORD extraStyle) {
  // ES_MULTILINE is needed because EM_SETRECTNP, used by UpdateEditRect, works only on multiline
  // edits; EditProc swallows Enter and Ctrl+Enter characters and Paste inserts only a first line,
  // so the text stays on one line.
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | ES_MULTILINE |
                      ES_AUTOHSCROLL | ES_LEFT | extraStyle;
  SetName(args.name);
  CreateSystemWindow(L"EDIT", WS_EX_CLIENTEDGE, style, args.text, args.parent->Handle(), args.left, args.top,
                     args.width, args.height);
  host_ = std::make_unique<THost>(Handle(), buttonWidth_, args.height);
  button_ = std::make_unique<TEditButton>(*this, host_->Handle(), buttonWidth_, args.height);
  // Clicks go through RunButtonAction, so read-only rules apply to them as to the ClickKey.
  button_->onClick = [this] { RunButtonAction(); };
  // Hooked last: a construction that fails above leaves no hook behind that
  // would reach this object after it is gone.
  SetWindowSubclass(Handle(), &TCustomComboEdit::SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
  PlaceButton();
}

TCustomComboEdit::~TCustomComboEdit() {
  if (button_) button_->onClick = nullptr;
  button_.reset();
  host_.reset();
  if (Handle()) RemoveWindowSubclass(Handle(), &TCustomComboEdit::SubclassProc, kSubclassId);
}

HWND TCustomComboEdit::ButtonHostHandle() const { return host_ ? host_->Handle() : nullptr; }

// data is the object pointer given to SetWindowSubclass. WM_NCDESTROY is the last message a window
// gets: the hook is removed there, so nothing reaches the object afterwards. An exception cannot
// be let out through the system's callback, so it goes to the application's handler and the
// message is answered with 0.
LRESULT CALLBACK TCustomComboEdit::SubclassProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                                DWORD_PTR data) {
  auto* self = reinterpret_cast<TCustomComboEdit*>(data);
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(wnd, &TCustomComboEdit::SubclassProc, kSubclassId);
    return DefSubclassProc(wnd, message, wParam, lParam);
  }
  try {
    return self->EditProc(message, wParam, lParam);
  } catch (...) {
    fw::Application().HandleException(std::current_exception());
    return 0;
  }
}

LRESULT TCustomComboEdit::DefaultEditProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefSubclassProc(Handle(), message, wParam, lParam);
}

// Example: Shift+End or Ctrl+A return true, while plain End returns false and is caught instead by
// the whole-text check at the top of EditProc once the selection has shrunk.
bool TCustomComboEdit::ChangesSelection(UINT message, WPARAM wParam) const {
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      // Other keys count by what they do (a copy leaves the selection as it
      // was); these select, even the whole text that is already selected.
      // The ClickKey opens the dialog on the selection as it stands.
      if (PressedShortCut(message, wParam) == ClickKey) return false;
      const bool caretKey = wParam == VK_LEFT || wParam == VK_RIGHT || wParam == VK_UP || wParam == VK_DOWN ||
                            wParam == VK_HOME || wParam == VK_END || wParam == VK_PRIOR || wParam == VK_NEXT;
      // Ctrl with Alt is left out, as AltGr reports itself as that pair.
      return (caretKey && KeyDown(VK_SHIFT)) || (wParam == 'A' && KeyDown(VK_CONTROL) && !KeyDown(VK_MENU));
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case EM_SETSEL:
    case EM_REPLACESEL:
    case WM_SETTEXT:
    case WM_PASTE:
    case WM_CUT:
    case WM_CLEAR:
    case WM_UNDO:
    case EM_UNDO:
      return true;
    default:
      return false;
  }
}

// EM_GETSEL gives character offsets; an empty edit gives 0 and 0 against a length of 0, so it
// counts as wholly selected.
bool TCustomComboEdit::WholeTextSelected() const {
  DWORD from = 0, to = 0;
  SendMessageW(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  return from == 0 && to == static_cast<DWORD>(GetWindowTextLengthW(Handle()));
}

bool TCustomComboEdit::SelectionIsOwn() const { return ownSelection_ && WholeTextSelected(); }

// The flag is set only after the send: EM_SETSEL passes through EditProc, where ChangesSelection
// clears ownSelection_.
void TCustomComboEdit::SelectWholeTextAsOwn() {
  SendMessageW(Handle(), EM_SETSEL, 0, -1);
  ownSelection_ = true;
}

LRESULT TCustomComboEdit::EditProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A key that typed, deleted or moved the caret left part of the text
  // unselected: noticed with the next message, so that a later key that
  // selects the whole text again makes no selection of the edit's own.
  // (The two queries are the ones this check sends.)
  if (ownSelection_ && message != EM_GETSEL && message != WM_GETTEXTLENGTH && !WholeTextSelected()) {
    ownSelection_ = false;
  }
  if (ChangesSelection(message, wParam)) ownSelection_ = false;
  switch (message) {
    case WM_GETDLGCODE: {
      // One line: Enter, Escape and Tab belong to the form, unless a popup
      // is shown, which Enter and Escape close. The dialog manager is not
      // asked to select the text on entry: the edit's own rule decides.
      const LRESULT code = DefaultEditProc(message, wParam, lParam) & ~static_cast<LRESULT>(DLGC_HASSETSEL);
      if (popup_ && popupVisible_) return code | DLGC_WANTALLKEYS;
      return code & ~static_cast<LRESULT>(DLGC_WANTALLKEYS | DLGC_WANTTAB);
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      // With a zero button width there is no button, so the ClickKey reaches the edit as an
      // ordinary key. Returning 0 keeps the edit from seeing it.
      if (PressedShortCut(message, wParam) == ClickKey && buttonWidth_ > 0) {
        RunButtonAction();
        return 0;
      }
      // Enter closes the popup taking its value; Escape closes it without.
      if (popup_ && popupVisible_ && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
        ClosePopup(wParam == VK_RETURN);
        return 0;
      }
      break;
    }
    case WM_CHAR:
    case WM_SYSCHAR:
      if (message == WM_CHAR && (wParam == VK_RETURN || wParam == VK_ESCAPE) && popup_ && popupVisible_) {
        ClosePopup(wParam == VK_RETURN);
        return 0;
      }
      if (message == WM_CHAR && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
        // Reached without the dialog manager: the form's buttons answer.
        if (HWND form = GetAncestor(Handle(), GA_ROOT); form && form != Handle()) {
          // The command goes to the top-level window, as a click on its OK or Cancel button would;
          // an edit that is itself top-level sends nothing.
          SendMessageW(form, WM_COMMAND, MAKEWPARAM(wParam == VK_RETURN ? IDOK : IDCANCEL, BN_CLICKED), 0);
        }
        return 0;
      }
      if (message == WM_CHAR && wParam == '\n') return 0;  // Ctrl+Enter
      break;
    case WM_PASTE:
      // The edit's own paste never runs: Paste inserts only the first line of the clipboard text,
      // and nothing happens without direct input or when read-only.
      if (directInput_ && !buttonReadOnly_) Paste();
      return 0;
    case WM_CUT:
      if (!directInput_ || buttonReadOnly_) return 0;
      break;
    // The edit may not be lower than MinimumHeight. Example: minimum 21, resized to 15:
    // SetWindowPos sets 21 and sends a nested WM_SIZE, which sizing_ sends to PlaceButton instead
    // of into this branch again.
    case WM_SIZE: {
      const LRESULT r = DefaultEditProc(message, wParam, lParam);
      RECT window{};
      GetWindowRect(Handle(), &window);
      const int height = window.bottom - window.top;
      if (!sizing_ && height < MinimumHeight()) {
        sizing_ = true;
        SetWindowPos(Handle(), nullptr, 0, 0, window.right - window.left, MinimumHeight(),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        sizing_ = false;
        return r;
      }
      PlaceButton();
      return r;
    }
    case WM_SETFOCUS: {
      // Only the first focus since the entry was taken selects the text, after the edit's own
      // focus handling, and never while a left press is in progress, so a click leaves the caret
      // where it landed.
      const bool entering = !entered_;
      entered_ = true;
      const LRESULT r = DefaultEditProc(message, wParam, lParam);
      if (entering && AutoSelect && !lButtonDown_ && directInput_) SelectWholeTextAsOwn();
      hasFocus_ = true;
      ShowEditCaret();
      return r;
    }
    case WM_KILLFOCUS: {
      // Focus that goes to another window or program comes back to this
      // edit as the form's focused control: no new entry. Only another
      // control of the same form takes the entry away.
      const HWND next = reinterpret_cast<HWND>(wParam);
      if (next && next != Handle() && GetAncestor(next, GA_ROOT) == GetAncestor(Handle(), GA_ROOT)) entered_ = false;
      const LRESULT r = DefaultEditProc(message, wParam, lParam);
      hasFocus_ = false;
      // Losing the focus closes the popup and drops its value.
      ClosePopup(false);
      return r;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // Held while the press is handled, so that the focus it brings
      // selects nothing.
      lButtonDown_ = true;
      // With a popup, the click first takes the focus; if the focus does not come, the click is
      // swallowed.
      if (popup_) {
        if (GetFocus() != Handle()) ::SetFocus(Handle());
        if (GetFocus() != Handle()) return 0;
        if (popupVisible_) ClosePopup(false);
      }
      break;
    }
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      // Release or lost capture ends the press that WM_SETFOCUS looks at.
      lButtonDown_ = false;
      break;
    case WM_CANCELMODE: {
      // Another control takes the mouse: the popup goes without its value,
      // unless the mouse stays with the edit, its button or the popup.
      const HWND capture = GetCapture();
      // IsChild takes any descendant, so capture held by the host or the button counts as the
      // edit's.
      const bool ours = capture && (capture == Handle() || IsChild(Handle(), capture) ||
                                    (popup_ && (capture == popup_->Handle() || IsChild(popup_->Handle(), capture))));
      if (popup_ && !ours) ClosePopup(false);
      break;
    }
    case WM_ENABLE: {
      const LRESULT r = DefaultEditProc(message, wParam, lParam);
      // The button is enabled and disabled with the edit.
      if (button_) button_->SetEnabled(wParam != 0);
      return r;
    }
    case WM_SETFONT: {
      const LRESULT r = DefaultEditProc(message, wParam, lParam);
      // A new font changes the line height, so the text area is computed again.
      UpdateEditRect();
      return r;
    }
    default:
      break;
  }
  return DefaultEditProc(message, wParam, lParam);
}

// quietChange_ hides the EN_CHANGE caused by TakePopupValue, which calls onChange itself; while
// the popup is shown, changes go to PopupValueChanged instead of onChange.
void TCustomComboEdit::OnCommand(WORD code) {
  if (code != EN_CHANGE || quietChange_) return;
  if (popup_ && popupVisible_) {
    PopupValueChanged();
  } else if (onChange) {
    onChange();
  }
}

// The text is copied before the clipboard memory is unlocked, and the clipboard is closed before
// the edit is changed.
void TCustomComboEdit::Paste() {
  if (!OpenClipboard(Handle())) return;
  std::wstring text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = chars;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  ReplaceSelection(FirstLineOf(text));
}

void TCustomComboEdit::ReplaceSelection(const std::wstring& text) {
  // TRUE makes the replacement undoable.
  SendMessageW(Handle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}

void TCustomComboEdit::SetReadOnly(bool value) {
  if (value == buttonReadOnly_) return;
  buttonReadOnly_ = value;
  ApplyReadOnly();
}

void TCustomComboEdit::SetDirectInput(bool value) {
  directInput_ = value;
  ApplyReadOnly();
}

void TCustomComboEdit::ApplyReadOnly() {
  // Example: buttonReadOnly_ false but directInput_ false leaves typing blocked while the button
  // still works.
  SendMessageW(Handle(), EM_SETREADONLY, buttonReadOnly_ || !directInput_, 0);
}

void TCustomComboEdit::RunButtonAction() {
  // A read-only field runs its button only when AlwaysEnableButton allows it.
  if (!buttonReadOnly_ || AlwaysEnableButton()) ButtonAction();
}

void TCustomComboEdit::SetBorderStyle(TBorderStyle value) {
  if (value == borderStyle_) return;
  borderStyle_ = value;
  ApplyBorder();
}

void TCustomComboEdit::SetCtl3D(bool value) {
  if (value == ctl3D_) return;
  ctl3D_ = value;
  ApplyBorder();
}

// Single border with Ctl3D gives a client edge, single without it a plain border, bsNone neither.
// SWP_FRAMECHANGED makes the frame follow the new styles, and the host is placed again since its
// offset depends on the border.
void TCustomComboEdit::ApplyBorder() {
  const bool single = borderStyle_ == TBorderStyle::bsSingle;
  LONG style = GetWindowLongW(Handle(), GWL_STYLE) & ~WS_BORDER;
  LONG exStyle = GetWindowLongW(Handle(), GWL_EXSTYLE) & ~WS_EX_CLIENTEDGE;
  if (single && ctl3D_) exStyle |= WS_EX_CLIENTEDGE;
  if (single && !ctl3D_) style |= WS_BORDER;
  SetWindowLongW(Handle(), GWL_STYLE, style);
  SetWindowLongW(Handle(), GWL_EXSTYLE, exStyle);
  SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  PlaceButton();
}

// onButtonClick runs before the popup toggles; closing by the button keeps the popup's value.
void TCustomComboEdit::ButtonAction() {
  if (onButtonClick) onButtonClick();
  if (!popup_) return;
  if (popupVisible_) {
    ClosePopup(true);
  } else {
    OpenPopup(true);
  }
}

// ---------------------------------------------------------------- popup

void TCustomComboEdit::OpenPopup(bool lock) {
  // Coordinates are screen ones. Example: edit left 100, width 120, popup width 200, alignment 0:
  // x = 100 + 120 - 200 = 20, its right edge on the edit's. Edit top 740, height 21, popup 150
  // high on a 768-pixel screen: 761 + 150 passes the bottom, so y = 740 - 150 = 590.
  if (!popup_ || IsEditReadOnly() || popupVisible_) return;
  RECT edit{}, popup{};
  GetWindowRect(Handle(), &edit);
  GetWindowRect(popup_->Handle(), &popup);
  const int width = edit.right - edit.left, height = edit.bottom - edit.top;
  const int popupWidth = popup.right - popup.left, popupHeight = popup.bottom - popup.top;
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
  POINT at{edit.left, edit.top + height};
  if (at.y + popupHeight > screenHeight) at.y = edit.top - popupHeight;
  if (PopupAlignment == 0) {
    at.x = edit.left + width - popupWidth;
    if (at.x < 0) at.x = edit.left;
  } else if (edit.left + popupWidth > screenWidth) {
    at.x = edit.left - (popupWidth - width);
  }
  if (at.x > screenWidth - popupWidth) at.x = screenWidth - popupWidth;
  if (at.x < 0) at.x = 0;
  PassValueToPopup(Text());
  if (IsWindowEnabled(Handle()) && IsWindowVisible(Handle())) ::SetFocus(Handle());
  PlacePopup(at);
  popupVisible_ = true;
  // Locking makes the edit read-only and hides the caret while the popup is shown; ClosePopup
  // restores both.
  if (lock) {
    SendMessageW(Handle(), EM_SETREADONLY, TRUE, 0);
    HideCaret(Handle());
  }
}

void TCustomComboEdit::ClosePopup(bool accept) {
  if (!popup_ || !popupVisible_) return;
  // The guard clears popupVisible_ even when a later step throws.
  struct TClear {
    bool& visible;
    ~TClear() { visible = false; }
  } clear{popupVisible_};
  // Any mouse capture is cancelled first, so a drag inside the popup ends before its value is
  // read.
  if (HWND capture = GetCapture()) SendMessageW(capture, WM_CANCELMODE, 0, 0);
  const std::string value = FetchPopupValue();
  RemovePopup();
  if (IsWindowEnabled(Handle()) && IsWindowVisible(Handle()) && GetFocus() != Handle()) ::SetFocus(Handle());
  if (GetFocus() == Handle()) ShowCaret(Handle());
  // Re-applies the read-only state that a locked OpenPopup overrode.
  SetDirectInput(directInput_);
  InvalidateRect(Handle(), nullptr, TRUE);
  popupVisible_ = false;
  // The value is taken only when accepting, the hook agrees and the field is not read-only; the
  // whole text is then selected as the edit's own.
  if (accept && PopupAcceptsValue(value) && !buttonReadOnly_) {
    TakePopupValue(value);
    if (hasFocus_) SelectWholeTextAsOwn();
  }
}

void TCustomComboEdit::PlacePopup(POINT at) {
  SetWindowPos(popup_->Handle(), HWND_TOP, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void TCustomComboEdit::RemovePopup() {
  SetWindowPos(popup_->Handle(), nullptr, 0, 0, 0, 0,
               SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
}

bool TCustomComboEdit::PopupAcceptsValue(const std::string&) { return true; }

// An unchanged value does nothing and raises no onChange. Otherwise the text is set quietly,
// marked modified as if typed, and onChange runs once.
void TCustomComboEdit::TakePopupValue(const std::string& value) {
  if (value == Text()) return;
  quietChange_ = true;
  struct TLoud {
    bool& quiet;
    ~TLoud() { quiet = false; }
  } loud{quietChange_};
  SetText(value);
  SendMessageW(Handle(), EM_SETMODIFY, TRUE, 0);
  popupVisible_ = popup_ && IsWindowVisible(popup_->Handle());
  quietChange_ = false;
  if (onChange) onChange();
}

void TCustomComboEdit::PassValueToPopup(const std::string&) {}

std::string TCustomComboEdit::FetchPopupValue() { return std::string(); }

HBITMAP TCustomComboEdit::DefaultGlyphImage(bool& mustFree) {
  mustFree = false;
  return nullptr;
}

// The smaller of the edit font's and the system font's height, measured on a screen DC; with no
// font set both are the system font.
int TCustomComboEdit::TextLineHeight() const {
  fw::TWindowDC screen(nullptr);
  TEXTMETRICW system{}, own{};
  {
    fw::TSelectedObject selected(screen.Get(), GetStockObject(SYSTEM_FONT));
    GetTextMetricsW(screen.Get(), &system);
  }
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(Handle(), WM_GETFONT, 0, 0));
  {
    fw::TSelectedObject selected(screen.Get(), font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    GetTextMetricsW(screen.Get(), &own);
  }
  return own.tmHeight < system.tmHeight ? own.tmHeight : system.tmHeight;
}

void TCustomComboEdit::ShowEditCaret() {
  // The caret of the edit's own font height would overhang a line of the
  // smaller system font; kept where the edit put it.
  LOGFONTW font{};
  HFONT handle = reinterpret_cast<HFONT>(SendMessageW(Handle(), WM_GETFONT, 0, 0));
  const bool bold = handle && GetObjectW(handle, sizeof font, &font) && font.lfWeight >= FW_BOLD;
  POINT at{};
  GetCaretPos(&at);
  // Width 2 for fonts of weight FW_BOLD or more, else 1; the position read before CreateCaret is
  // put back after it.
  CreateCaret(Handle(), nullptr, bold ? 2 : 1, TextLineHeight());
  SetCaretPos(at.x, at.y);
  ShowCaret(Handle());
}

void TCustomComboEdit::SetColor(COLORREF value) {
  colorBrush_.Reset(CreateSolidBrush(value));
  color_ = value;
  // From now on OnCtlColor answers with this brush instead of the system window brush.
  ownColor_ = true;
  InvalidateRect(Handle(), nullptr, TRUE);
}

HBRUSH TCustomComboEdit::OnCtlColor(HDC dc) {
  // A read-only or disabled edit asks as a static text would; it keeps the
  // edit's colour all the same, with grey text when disabled.
  const COLORREF back = Color();
  SetBkColor(dc, back);
  // Grey only when disabled and the background is not itself the grey-text colour, which would
  // hide the text.
  const bool grey = !IsWindowEnabled(Handle()) && back != GetSysColor(COLOR_GRAYTEXT);
  SetTextColor(dc, GetSysColor(grey ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
  return ownColor_ ? colorBrush_.Get() : GetSysColorBrush(COLOR_WINDOW);
}

int TCustomComboEdit::MinimumHeight() const {
  // Example: text height 16 and SM_CYBORDER 1 give 16 + 4 + 1 = 21.
  return TextLineHeight() + 4 * GetSystemMetrics(SM_CYBORDER) + 1;
}

void TCustomComboEdit::PlaceButton() {
  if (!host_ || !button_) return;
  RECT window{};
  GetWindowRect(Handle(), &window);
  // The host is a child of the edit, so positions are in the edit's client area while W and H are
  // its window size. Example with a client edge, W 120, w 17: x 99, and the client width is 116,
  // so the host ends on its right edge.
  const int W = window.right - window.left, H = window.bottom - window.top, w = buttonWidth_;
  if (borderStyle_ == TBorderStyle::bsNone) {
    MoveWindow(host_->Handle(), W - w, 0, w, H, TRUE);
  } else if (ctl3D_) {
    MoveWindow(host_->Handle(), W - w - 4, 0, w, H - 4, TRUE);
  } else {
    MoveWindow(host_->Handle(), W - w - 2, 2, w, H - 4, TRUE);
  }
  RECT host{};
  GetClientRect(host_->Handle(), &host);
  // The button fills the host's height.
  MoveWindow(button_->Handle(), 0, 0, w, host.bottom, TRUE);
  UpdateEditRect();
}

void TCustomComboEdit::UpdateEditRect() {
  if (!host_) return;
  RECT client{}, host{};
  GetClientRect(Handle(), &client);
  // The host's own visibility: the whole form may still be hidden.
  if (GetWindowLongW(host_->Handle(), GWL_STYLE) & WS_VISIBLE) GetClientRect(host_->Handle(), &host);
  // Example: client width 116, host 17: text stops at 97, two pixels short of the button. A hidden
  // host leaves host zero, so the text takes nearly all the width.
  RECT format{0, 0, client.right - host.right - 2, client.bottom + 1};
  SendMessageW(Handle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&format));
}

void TCustomComboEdit::SetButtonWidth(int value) {
  if (value == buttonWidth_) return;
  RECT client{};
  GetClientRect(Handle(), &client);
  // A width reaching the edit's client width is ignored; widths 0 and 1 hide the host.
  if (value >= client.right) return;
  buttonWidth_ = value;
  ShowWindow(host_->Handle(), value > 1 ? SW_SHOW : SW_HIDE);
  PlaceButton();
  // The ellipsis glyph depends on the width, so the glyph is made again.
  RebuildGlyph();
}

void TCustomComboEdit::SetGlyphKind(TGlyphKind kind) {
  if (kind == glyphKind_) return;
  glyphKind_ = kind;
  RebuildGlyph();
  if (kind == TGlyphKind::gkDefault && button_->ButtonGlyph().SourceBitmap()) {
    const TSize g = button_->ButtonGlyph().GlyphSize();
    // A default glyph widens the button to the glyph width plus 6, never narrows it;
    // SetButtonWidth rebuilds the glyph once more.
    SetButtonWidth(MaxOf(g.Width + 6, buttonWidth_));
  } else if (kind == TGlyphKind::gkDropDown) {
    SetButtonWidth(GetSystemMetrics(SM_CXVSCROLL));
  }
}

void TCustomComboEdit::SetGlyph(HBITMAP bitmap) {
  // The kind is set to custom, so RebuildGlyph leaves this bitmap alone.
  glyphKind_ = TGlyphKind::gkCustom;
  button_->SetGlyph(bitmap);
}

void TCustomComboEdit::SetNumGlyphs(int value) {
  switch (glyphKind_) {
    case TGlyphKind::gkDropDown:
    case TGlyphKind::gkEllipsis: button_->SetNumGlyphs(1); break;
    case TGlyphKind::gkDefault: button_->SetNumGlyphs(defaultNumGlyphs_); break;
    // value counts only for custom glyphs; the other kinds use fixed counts.
    case TGlyphKind::gkCustom: button_->SetNumGlyphs(value); break;
  }
}

void TCustomComboEdit::RebuildGlyph() {
  switch (glyphKind_) {
    case TGlyphKind::gkDefault: {
      bool mustFree = false;
      HBITMAP bitmap = DefaultGlyphImage(mustFree);
      // The default image is released at the end of the case only when DefaultGlyphImage says it
      // must be, after SetGlyph.
      fw::TBitmapHandle owned(mustFree ? bitmap : nullptr);
      button_->SetGlyph(bitmap);
      button_->SetNumGlyphs(defaultNumGlyphs_);
      break;
    }
    case TGlyphKind::gkDropDown: {
      fw::TBitmapHandle arrow(LoadBitmapW(nullptr, MAKEINTRESOURCEW(kOemCombo)));
      button_->SetGlyph(arrow.Get());
      button_->SetNumGlyphs(1);
      break;
    }
    case TGlyphKind::gkEllipsis: {
      fw::TBitmapHandle dots(MakeEllipsisGlyph(buttonWidth_));
      button_->SetGlyph(dots.Get());
      button_->SetNumGlyphs(1);
      break;
    }
    case TGlyphKind::gkCustom:
      break;
  }
}

HBITMAP TCustomComboEdit::MakeEllipsisGlyph(int buttonWidth) {
  // Example: buttonWidth 17 gives width 11 and stride 2 bytes; gap (11 - 6) / 2 = 2, x 0, so dots
  // fill columns 0-1, 4-5 and 8-9 on rows 1 and 2. Cleared bits are black, most significant bit
  // first.
  const int width = MaxOf(1, buttonWidth - 6), height = 4;
  // Monochrome rows are padded to 16 bits; 1 is white.
  const int stride = ((width + 15) / 16) * 2;
  std::string bits(static_cast<size_t>(stride * height), '\xFF');
  int gap = (width - 6) / 2;
  gap = gap < 1 ? 1 : gap > 3 ? 3 : gap;
  const int x = (width - 6 - 2 * gap) / 2;
  for (int dot = 0; dot < 3; ++dot) {
    const int left = x + dot * (gap + 2);
    for (int dy = 1; dy < 3; ++dy) {
      for (int dx = left; dx < left + 2; ++dx) {
        // Needed for narrow buttons: buttonWidth 5 gives width 1, gap clamped to 1 and x = -3, so
        // most dot pixels fall outside and are skipped.
        if (dx < 0 || dx >= width) continue;
        bits[static_cast<size_t>(dy * stride + dx / 8)] &= static_cast<char>(~(0x80 >> (dx % 8)));
      }
    }
  }
  return CreateBitmap(width, height, 1, 1, bits.data());
}

}  // namespace setupkit
