// The base of every window of the framework. A TWindow owns its HWND and
// destroys it with itself. Windows of our own class (forms, panels, pages,
// dialogs) run their messages through the virtual WndProc; controls of the
// system's classes (button, edit, list view) receive their notifications,
// which Windows sends to the parent, through the On... hooks: the parent's
// WndProc routes WM_COMMAND, WM_NOTIFY and WM_CTLCOLOR* to the child's object.
//
// Every message that reaches our code passes a catch-all: an exception is
// handed to the application's error box and never unwinds through Win32.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

namespace fw {

class TWinControl;

class TWindow {
 public:
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;
  virtual ~TWindow();

  // The window; nullptr once it is destroyed.
  HWND Handle() const { return handle_; }

  // The window text, 1250.
  std::string Text() const;
  void SetText(const std::string& text);

  bool Enabled() const;
  void SetEnabled(bool enabled);
  bool Visible() const;
  void SetVisible(bool visible);
  // Moves the window; positions are relative to the parent's client area.
  void SetBounds(int left, int top, int width, int height);
  // The window's rectangle relative to its parent's client area (or the
  // screen for a top-level window).
  RECT BoundsRect() const;
  void SetFocus();
  // Moves the window right behind `sibling` in the stacking order of their
  // parent, which is also the order Tab visits them in: `sibling` comes
  // first and draws over this window where they overlap.
  // REQUIRES: both are children of the same parent.
  void PlaceBehind(const TWindow& sibling);
  // Repaints the window and, for a see-through control, what lies behind it.
  virtual void Invalidate();

  // The component name (e.g. "btnOK"); stored on the window as a global atom
  // property "fwName" so that the UI driver of another process can find the
  // control by it.
  const std::string& Name() const { return name_; }
  void SetName(const std::string& name);

  // Graphic controls (labels, images, bevels) lie beneath every windowed
  // control of their parent, later ones above earlier ones, as the platform
  // draws them; they take no focus.
  virtual bool IsGraphicControl() const { return false; }

  // True while the window paints a copy of itself into the image of a
  // see-through control above it, not onto the screen; set by that painter.
  bool PaintingCopy() const { return paintingCopy_; }
  void SetPaintingCopy(bool value) { paintingCopy_ = value; }

  // Whether the control shows its hint. With ParentShowHint (the default)
  // the nearest parent of ours decides; setting ShowHint clears it.
  bool ShowHint() const;
  void SetShowHint(bool value);
  bool ParentShowHint() const { return parentShowHint_; }
  void SetParentShowHint(bool value) { parentShowHint_ = value; }

  // The dialog manager moved the focus to this control with an arrow key,
  // from the control `from` (a window of the same form). The default does
  // nothing; a radio button takes it as a choice.
  virtual void FocusArrivedByArrowKey(HWND /*from*/) {}

  // Our object behind a window, or nullptr for a window we did not create.
  static TWindow* FromHandle(HWND wnd);

  // Background this window paints behind its children.
  virtual HBRUSH BackgroundBrush() const { return GetSysColorBrush(COLOR_BTNFACE); }
  virtual COLORREF BackgroundColor() const { return GetSysColor(COLOR_BTNFACE); }

 protected:
  TWindow() = default;

  // Creates a window of the framework's own class; its messages run through
  // WndProc. REQUIRES: no window created yet.
  void CreateOwnWindow(DWORD exStyle, DWORD style, const std::string& text, HWND parent,
                       int left, int top, int width, int height);
  // Creates a window of a system class (L"BUTTON", L"EDIT", ...) with the
  // given control id; the parent routes its notifications to this object.
  // The default GUI font is set on it. REQUIRES: no window created yet.
  void CreateSystemWindow(const wchar_t* className, DWORD exStyle, DWORD style,
                          const std::string& text, HWND parent, int left, int top, int width,
                          int height);

  // Messages of an own-class window. The default passes children's
  // notifications to their objects and the rest to DefWindowProc.
  virtual LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Puts a just-created graphic control at its place in the z-order: above
  // the graphic controls made before it, beneath all windowed controls.
  void PlaceAsGraphicControl();
  // Routes a child's WM_COMMAND / WM_NOTIFY / WM_CTLCOLOR* to its object.
  // Returns true and sets result when the message was one of those.
  bool RouteChildNotification(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

  // Notification code of WM_COMMAND sent by this (system-class) control.
  virtual void OnCommand(WORD /*code*/) {}
  // WM_NOTIFY sent by this control.
  virtual LRESULT OnNotify(const NMHDR& /*header*/) { return 0; }
  // Colours of this control: return a brush to paint with, or nullptr for
  // the parent's background (a static-like control) or the system's colours
  // (an edit that takes typing).
  virtual HBRUSH OnCtlColor(HDC /*dc*/) { return nullptr; }

  // Creates the own-class window under the given class name (registered on
  // first use with the same procedure), so that tools see what it is.
  void CreateOwnWindowOfClass(const wchar_t* className, DWORD exStyle, DWORD style,
                              const std::string& text, HWND parent, int left, int top, int width,
                              int height);

 private:
  static LRESULT CALLBACK OwnWindowProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam);
  static const wchar_t* RegisterOwnClass(const wchar_t* className);
  void SetNameProperty();

  HWND handle_ = nullptr;       // owned: destroyed with the object
  std::string name_;            // component name, "" when none
  ATOM nameAtom_ = 0;           // global atom of name_, deleted with the object
  bool paintingCopy_ = false;   // see PaintingCopy
  bool showHint_ = false;       // own ShowHint, used without ParentShowHint
  bool parentShowHint_ = true;
};

// A new control id of the process; ids start above IDOK..IDHELP so that the
// dialog manager's IDOK and IDCANCEL never meet a control.
int NextControlId();

}  // namespace fw
