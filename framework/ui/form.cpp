/*
 * Builds top-level forms and runs them modally. The constructor sizes the window so its client
 * area has the requested size, centering it on the screen when asked. ShowModal disables the
 * thread's other visible, enabled top-level windows for the length of a scope, pumps messages
 * through the application until a modal result is set, then enables them again and hides the form.
 * The window procedure sends close requests through Close, turns the dialog manager's Enter and
 * Escape commands into button clicks, and keeps lastFocus_ so that activation gives the focus back
 * to the same control.
 */
#include "framework/ui/form.h"

#include <vector>

#include "framework/ui/application.h"
#include "framework/ui/button.h"

namespace fw {
namespace {

// Disables the thread's other enabled top-level windows while a modal form
// runs, and enables them again afterwards.
class TDisabledWindows {
 public:
  explicit TDisabledWindows(HWND keep) : keep_(keep) {
    // Runs Visit once per top-level window of this thread; the enumeration stops early only when a
    // handle cannot be recorded.
    EnumThreadWindows(GetCurrentThreadId(), &TDisabledWindows::Visit, reinterpret_cast<LPARAM>(this));
  }
  TDisabledWindows(const TDisabledWindows&) = delete;
  TDisabledWindows& operator=(const TDisabledWindows&) = delete;
  ~TDisabledWindows() {
    for (HWND wnd : disabled_) {
      // A window destroyed while the modal form ran is skipped, since its handle no longer names a
      // live window.
      if (IsWindow(wnd)) EnableWindow(wnd, TRUE);
    }
  }

 private:
  // Nothing may leave the enumeration's callback: a window that cannot be
  // recorded is left enabled rather than disabled for good.
  static BOOL CALLBACK Visit(HWND wnd, LPARAM param) {
    auto* self = reinterpret_cast<TDisabledWindows*>(param);
    // The kept form stays enabled, and hidden or already disabled windows are left as they are, so
    // the destructor enables only windows this object disabled itself.
    if (wnd != self->keep_ && IsWindowVisible(wnd) && IsWindowEnabled(wnd)) {
      try {
        self->disabled_.push_back(wnd);
      } catch (...) {
        return FALSE;
      }
      // The handle is recorded before the window is disabled, so every window disabled here is
      // enabled again by the destructor.
      EnableWindow(wnd, FALSE);
    }
    return TRUE;
  }

  HWND keep_;
  std::vector<HWND> disabled_;
};

}  // namespace

TForm::TForm(const TFormCreateArgs& args) {
  DWORD style = WS_CAPTION | WS_CLIPCHILDREN;
  DWORD exStyle = 0;
  switch (args.borderStyle) {
    case TFormBorderStyle::bsDialog:
      exStyle |= WS_EX_DLGMODALFRAME;
      break;
    case TFormBorderStyle::bsSizeable:
      style |= WS_THICKFRAME;
      break;
    case TFormBorderStyle::bsSingle:
      break;
  }
  if (args.systemMenu) style |= WS_SYSMENU;
  // A bsDialog frame gets no minimize or maximize box even when one is asked for.
  if (args.minimizeBox && args.borderStyle != TFormBorderStyle::bsDialog) style |= WS_MINIMIZEBOX;
  if (args.maximizeBox && args.borderStyle != TFormBorderStyle::bsDialog) style |= WS_MAXIMIZEBOX;

  RECT rect{0, 0, args.clientWidth, args.clientHeight};
  // Grows the rectangle from the client size to the outer window size for this style, so the
  // client area ends up clientWidth by clientHeight.
  AdjustWindowRectEx(&rect, style, FALSE, exStyle);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  int left = args.left;
  int top = args.top;
  if (args.position == TPosition::poScreenCenter) {
    // For example, a 1920-pixel-wide screen and a 316-pixel-wide window give left = (1920 - 316) /
    // 2 = 802.
    left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  }
  SetColor(args.color);
  SetName(args.name);
  CreateContainer(exStyle, style, args.caption, nullptr, left, top, width, height);
}

TForm::~TForm() = default;

TForm* TForm::OfWindow(HWND wnd) {
  HWND top = wnd ? GetAncestor(wnd, GA_ROOT) : nullptr;
  return dynamic_cast<TForm*>(FromHandle(top));
}

void TForm::Show() {
  if (onShow) onShow();
  ShowWindow(Handle(), SW_SHOW);
  SetForegroundWindow(Handle());
  // Another program may hold the foreground; our thread's own active window
  // and focus are still ours to set.
  SetActiveWindow(Handle());
  if (lastFocus_ && IsWindow(lastFocus_)) {
    ::SetFocus(lastFocus_);
  } else {
    FocusFirstControl();
  }
}

void TForm::SetActiveControl(TWindow& control) {
  lastFocus_ = control.Handle();
  if (IsWindowVisible(Handle())) control.SetFocus();
}

void TForm::Hide() { ShowWindow(Handle(), SW_HIDE); }

void TForm::Close() {
  bool canClose = true;
  if (onCloseQuery) onCloseQuery(canClose);
  if (!canClose) return;
  // A modal form only sets the result; the loop in ShowModal sees it and hides the form.
  if (modal_) {
    modalResult_ = mrCancel;
    return;
  }
  Hide();
  if (Application().MainForm() == this) Application().Terminate();
}

int TForm::ShowModal() {
  modalResult_ = mrNone;
  modal_ = true;
  {
    // The scope ends before Hide, so the other windows are enabled again before the form is
    // hidden.
    TDisabledWindows disabled(Handle());
    try {
      Show();
      while (modalResult_ == mrNone) {
        // HandleMessage returning false is taken as WM_QUIT, which ends the modal loop with
        // mrCancel.
        if (!Application().HandleMessage()) {
          modalResult_ = mrCancel;
          break;
        }
      }
    } catch (...) {
      // On an exception the disabled windows are enabled again as the scope unwinds, and the form
      // leaves modal state hidden before the exception goes on.
      modal_ = false;
      Hide();
      throw;
    }
  }
  modal_ = false;
  Hide();
  return modalResult_;
}

void TForm::FocusFirstControl() {
  HWND first = GetNextDlgTabItem(Handle(), nullptr, FALSE);
  if (first) {
    lastFocus_ = first;
    ::SetFocus(first);
  }
}

LRESULT TForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      Close();
      return 0;
    case WM_COMMAND:
      // A command with no control, or from a control that is not a framework window, is treated as
      // the dialog manager's Enter or Escape.
      if (lParam == 0 || !FromHandle(reinterpret_cast<HWND>(lParam))) {
        // Enter and Escape, as the dialog manager reports them.
        const WORD id = LOWORD(wParam);
        TButton* button = id == IDOK ? defaultButton_ : id == IDCANCEL ? cancelButton_ : nullptr;
        // Enter on a focused push button presses that button.
        if (id == IDOK) {
          if (auto* focused = dynamic_cast<TButton*>(FromHandle(GetFocus()))) button = focused;
        }
        if (button) button->Click();
        return 0;
      }
      break;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        // On deactivation the focused child is remembered so the next activation can give it back.
        if (focus && IsChild(Handle(), focus)) lastFocus_ = focus;
      } else if (lastFocus_ && IsWindow(lastFocus_) && IsChild(Handle(), lastFocus_)) {
        ::SetFocus(lastFocus_);
      } else {
        FocusFirstControl();
      }
      return 0;
    default:
      break;
  }
  return TWinControl::WndProc(message, wParam, lParam);
}

}  // namespace fw
