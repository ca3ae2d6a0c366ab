// A top-level window built in code: the base of every form of the programs
// and of the framework's own dialogs. Controls are created as members of the
// derived form, with the form (or a container on it) as their parent; their
// creation order is the Tab order.
#pragma once

#include <functional>
#include <string>

#include "framework/ui/win_control.h"

namespace fw {

class TButton;

// Modal results, the numbers the platform gives them.
enum TModalResult : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
  mrAll = 8,
  mrNoToAll = 9,
  mrYesToAll = 10,
};

enum class TPosition { poDesigned, poScreenCenter };
enum class TFormBorderStyle { bsSingle, bsDialog, bsSizeable };

struct TFormCreateArgs {
  std::string caption;                  // 1250
  int clientWidth = 300;
  int clientHeight = 200;
  int left = 100;                       // used with poDesigned
  int top = 100;
  TPosition position = TPosition::poDesigned;
  TFormBorderStyle borderStyle = TFormBorderStyle::bsSingle;
  bool systemMenu = true;               // border icons
  bool minimizeBox = true;
  bool maximizeBox = false;
  COLORREF color = ButtonFaceColor();
  std::string name;                     // component name, for the UI driver
};

class TForm : public TWinControl {
 public:
  // Creates the (hidden) window. Throws EOSError when Windows refuses.
  explicit TForm(const TFormCreateArgs& args);
  ~TForm() override;

  // Caption = window text.
  std::string Caption() const { return Text(); }
  void SetCaption(const std::string& caption) { SetText(caption); }

  // Calls onShow, then shows and activates the window.
  void Show();
  void Hide();
  // Closes as the user's close button does: onCloseQuery decides; a closed
  // modal form ends ShowModal with mrCancel, a closed main form terminates
  // the application, any other form is hidden.
  void Close();

  // Shows the form modally: the thread's other windows are disabled until
  // ModalResult becomes non-zero (a button with a modal result, Close, or
  // SetModalResult), then the form is hidden and the result returned. A
  // WM_QUIT (Terminate) ends it with mrCancel.
  int ShowModal();
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int result) { modalResult_ = result; }
  bool IsModal() const { return modal_; }

  // The buttons that Enter and Escape press (set by TButton's isDefault and
  // isCancel); nullptr when none. Enter presses a focused push button instead.
  void SetDefaultButton(TButton* button) { defaultButton_ = button; }
  void SetCancelButton(TButton* button) { cancelButton_ = button; }
  TButton* DefaultButton() const { return defaultButton_; }
  TButton* CancelButton() const { return cancelButton_; }

  // Gives the control the focus now and whenever the form is activated.
  void SetActiveControl(TWindow& control);
  // The control that has the focus while the form is active (kept while
  // another window or program is active); nullptr before any had it.
  HWND ActiveControl() const { return lastFocus_; }

  // The form a control is placed on (its top-level window's object), or
  // nullptr.
  static TForm* OfWindow(HWND wnd);

  // Events. onShow runs each time the form is shown; onCloseQuery may set its
  // argument false to keep the form open.
  std::function<void()> onShow;
  std::function<void(bool& canClose)> onCloseQuery;

 protected:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void FocusFirstControl();

  int modalResult_ = mrNone;
  bool modal_ = false;
  TButton* defaultButton_ = nullptr;   // not owned
  TButton* cancelButton_ = nullptr;    // not owned
  HWND lastFocus_ = nullptr;           // focus to give back on activation
};

}  // namespace fw
