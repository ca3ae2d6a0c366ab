// A one-line edit with a small push button inside its right edge: a click on
// the button, or the ClickKey, runs the edit's button action. The base of the
// folder edit.
//
// The window is a system edit (multi-line style, so that the text can be
// kept clear of the button by a formatting rectangle) whose messages pass
// through this object first. Its one line never takes a line break: Enter
// goes to the form's default button, Escape to its cancel button, and a
// paste keeps only its first line.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "framework/ui/win_control.h"
#include "setupkit/dir_edit_text.h"
#include "setupkit/sk_speed_button.h"

namespace setupkit {

enum class TGlyphKind : uint8_t { gkCustom, gkDefault, gkDropDown, gkEllipsis };
enum class TBorderStyle : uint8_t { bsNone, bsSingle };

struct TComboEditCreateArgs {
  fw::TWinControl* parent = nullptr;  // REQUIRED: the form or container
  int left = 0;
  int top = 0;
  int width = 121;
  int height = 21;
  std::string text;                   // 1250
  std::string name;
};

class TCustomComboEdit;

// The button inside the edit.
class TEditButton : public TSkSpeedButton {
 public:
  TEditButton(TCustomComboEdit& edit, HWND host, int width, int height);
  // Set when a press closed a popup, so that the click it ends does nothing.
  bool SkipNextClick = false;
  void Click() override;

 protected:
  void Paint(HDC dc, int width, int height) override;
  void MouseDown(bool left, int x, int y) override;

 private:
  TCustomComboEdit& edit_;
};

class TCustomComboEdit : public fw::TWindow {
 public:
  ~TCustomComboEdit() override;

  // The edit cannot be changed and its button does nothing.
  bool ReadOnly() const { return buttonReadOnly_; }
  void SetReadOnly(bool value);
  // Typing (and paste and cut) is allowed; the button works either way.
  bool DirectInput() const { return directInput_; }
  void SetDirectInput(bool value);
  // Entering the edit by keyboard selects the whole text.
  bool AutoSelect = true;
  // The key with its shift bits that runs the button action (Alt+Down).
  TShortCut ClickKey = kAltDown;
  int HelpContext = 0;

  TGlyphKind GlyphKind() const { return glyphKind_; }
  void SetGlyphKind(TGlyphKind kind);
  // The button's own glyph; makes GlyphKind gkCustom.
  void SetGlyph(HBITMAP bitmap);
  int NumGlyphs() const { return button_->NumGlyphs(); }
  // 1 for the drop-down and ellipsis glyphs, the default glyph's count for
  // gkDefault, the value for gkCustom.
  void SetNumGlyphs(int value);
  int ButtonWidth() const { return buttonWidth_; }
  // 0 or 1 hides the button; a width of the client width or more is ignored.
  void SetButtonWidth(int value);
  TEditButton& Button() { return *button_; }
  // The button's hint; it shows when the edit's ShowHint holds (the button
  // follows its parents).
  const std::string& ButtonHint() const { return button_->Hint(); }
  void SetButtonHint(const std::string& value) { button_->SetHint(value); }
  HWND ButtonHostHandle() const;

  // The frame: a single border sunken (Ctl3D, the default) or flat, or none.
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle value);
  bool Ctl3D() const { return ctl3D_; }
  void SetCtl3D(bool value);
  // The background in every state: the system's window colour until set.
  COLORREF Color() const { return ownColor_ ? color_ : GetSysColor(COLOR_WINDOW); }
  void SetColor(COLORREF value);
  // The button acts also when the edit is read-only; never in this kit.
  bool AlwaysEnableButton() const { return false; }
  // The text's alignment: 0 left, 1 right, 2 centre; always left here.
  uint8_t TextAlignment() const { return 0; }

  // The height below which the edit does not shrink.
  int MinimumHeight() const;
  bool HasFocus() const { return hasFocus_; }

  // Runs the button action unless the edit is read-only.
  void RunButtonAction();

  // A popup window a descendant attached (not owned), shown under the edit
  // while the button is down; nullptr when none.
  fw::TWindow* Popup() const { return popup_; }
  bool PopupVisible() const { return popupVisible_; }
  // 0: right edges of edit and popup aligned; 1: left edges aligned.
  uint8_t PopupAlignment = 0;
  // Closes a shown popup; with accept its value becomes the text (when the
  // popup and the edit accept it).
  void ClosePopup(bool accept);

  // The button was clicked (before the edit's own action).
  std::function<void()> onButtonClick;
  // The text changed (typed or set).
  std::function<void()> onChange;

 protected:
  // Creates the edit, its button host and button. extraStyle is added to the
  // edit's window style. REQUIRES: args.parent is created.
  TCustomComboEdit(const TComboEditCreateArgs& args, DWORD extraStyle);

  // The action of the button: fires onButtonClick.
  virtual void ButtonAction();
  // The bitmap of the default glyph; mustFree tells the caller to delete it.
  virtual HBITMAP DefaultGlyphImage(bool& mustFree);
  // The edit's messages, before the system edit sees them. The default
  // handles the keys, paste and cut, size and focus; others go on to the
  // system edit through DefaultEditProc.
  virtual LRESULT EditProc(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT DefaultEditProc(UINT message, WPARAM wParam, LPARAM lParam);
  void OnCommand(WORD code) override;
  // The edit's colour behind the text in every state.
  HBRUSH OnCtlColor(HDC dc) override;

  // Attaches the popup window (nullptr detaches it). REQUIRES: the window
  // lives while attached.
  void SetPopup(fw::TWindow* popup) { popup_ = popup; }
  // Shows the popup under (or above) the edit with the text as its value;
  // with lock the edit is read-only while it is shown.
  virtual void OpenPopup(bool lock);
  // Shows the popup at the screen point without activating it.
  virtual void PlacePopup(POINT at);
  // Hides the popup.
  virtual void RemovePopup();
  virtual bool PopupAcceptsValue(const std::string& value);
  // The popup's value becomes the text when it differs; onChange runs.
  virtual void TakePopupValue(const std::string& value);
  virtual void PassValueToPopup(const std::string& value);
  // The popup's value; the default has none (empty text).
  virtual std::string FetchPopupValue();
  // The text changed while the popup is shown (instead of onChange).
  virtual void PopupValueChanged() {}
  virtual bool IsEditReadOnly() const { return buttonReadOnly_; }

  void RebuildGlyph();
  // Replaces the selection with text (1250), as typing does.
  void ReplaceSelection(const std::wstring& text);
  // The selection is the whole text as the edit selected it by itself, on
  // entry (AutoSelect) or on taking a popup's value, and stayed so: no
  // press, paste, selecting key or program came since that could have made
  // a selection of the user's, and no key left part of the text unselected.
  bool SelectionIsOwn() const;

 private:
  class THost;
  static LRESULT CALLBACK SubclassProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                       DWORD_PTR data);
  void PlaceButton();
  void UpdateEditRect();
  void ApplyReadOnly();
  void ApplyBorder();
  void Paste();
  int TextLineHeight() const;
  // A caret one text line high (two pixels wide for a bold font), shown.
  void ShowEditCaret();
  // Selects the whole text as the edit's own selection (SelectionIsOwn).
  void SelectWholeTextAsOwn();
  // The message can change the selection or the text on behalf of the user
  // or the program.
  bool ChangesSelection(UINT message, WPARAM wParam) const;
  // The selection spans the whole text (an empty text included).
  bool WholeTextSelected() const;
  static HBITMAP MakeEllipsisGlyph(int buttonWidth);

  std::unique_ptr<THost> host_;           // the plain window that holds the button
  std::unique_ptr<TEditButton> button_;
  bool buttonReadOnly_ = false;
  TBorderStyle borderStyle_ = TBorderStyle::bsSingle;
  bool ownColor_ = false;                 // Color was set
  COLORREF color_ = 0;                    // ... to this
  fw::TBrushHandle colorBrush_;           // ... painted with this
  bool ctl3D_ = true;
  bool directInput_ = true;
  bool hasFocus_ = false;
  // The edit is its form's focused control: set on focus, cleared only when
  // another control of the form takes the focus, so that a focus coming
  // back from another window is no new entry.
  bool entered_ = false;
  bool lButtonDown_ = false;              // a left press on the edit is handled
  bool ownSelection_ = false;             // see SelectionIsOwn
  bool sizing_ = false;                   // the height is being snapped
  TGlyphKind glyphKind_ = TGlyphKind::gkCustom;
  fw::TWindow* popup_ = nullptr;          // not owned
  bool popupVisible_ = false;             // between OpenPopup and ClosePopup
  bool quietChange_ = false;              // a text change that fires no event
  int buttonWidth_ = 21;
  int defaultNumGlyphs_ = 1;
};

}  // namespace setupkit
