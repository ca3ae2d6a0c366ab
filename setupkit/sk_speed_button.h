// A push button drawn by itself: a glyph and a caption, a raised or sunken
// frame, an optional flat look that shows the frame only under the mouse,
// groups of buttons of which one stays down, a drop-down menu with an arrow
// mark, and clicks repeated while the button is held.
//
// The button is a small child window of its own class; each paint is
// composed off-screen and copied in one step.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "framework/ui/action.h"
#include "framework/ui/gdi_object.h"
#include "framework/ui/hint.h"
#include "framework/ui/popup_menu.h"
#include "framework/ui/window.h"
#include "setupkit/sk_button_glyph.h"
#include "setupkit/speed_button_state.h"

namespace setupkit {

// Reading order of the caption; right-to-left alignment swaps left and right.
enum class TBiDiMode : uint8_t { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
enum class TMouseButton : uint8_t { mbLeft, mbRight };

struct TSkSpeedButtonCreateArgs {
  HWND parent = nullptr;   // REQUIRED: the window the button sits on
  int left = 0;
  int top = 0;
  int width = 25;
  int height = 25;
  std::string caption;     // 1250; "&" marks the access key
  std::string name;
};

class TSkSpeedButton : public fw::TWindow, private fw::TActionClient {
 public:
  // Creates the button. Throws fw::EOSError when Windows refuses.
  explicit TSkSpeedButton(const TSkSpeedButtonCreateArgs& args);
  ~TSkSpeedButton() override;

  // Drawn on its parent: it lies beneath the parent's windowed controls and
  // takes no focus.
  bool IsGraphicControl() const override { return true; }

  // Properties; each setter repaints when the look changes.
  // The action the button shows: its caption, hint, enabled and visible
  // state, its checked state as Down (with a GroupIndex) and, while the
  // button has no glyph, its image; a click executes it unless onClick is
  // set. Not owned: the button forgets an action that goes.
  fw::TCustomAction* Action() const { return action_; }
  void SetAction(fw::TCustomAction* action);

  // The hint shown while the mouse rests over the button (its part before a
  // "|"), when ShowHint (on by default for this button) holds.
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& value);

  // The caption's font (not owned); nullptr: the form's font.
  HFONT Font() const;
  void SetFont(HFONT font);
  TBiDiMode BiDiMode() const { return biDiMode_; }
  void SetBiDiMode(TBiDiMode value);

  TAlignment Alignment() const { return glyph_.Alignment; }
  void SetAlignment(TAlignment value);
  bool WordWrap() const { return glyph_.WordWrap; }
  void SetWordWrap(bool value);
  TButtonLayout Layout() const { return layout_; }
  void SetLayout(TButtonLayout value);
  int Margin() const { return margin_; }
  // Values below -1 are ignored; -1 centres.
  void SetMargin(int value);
  int Spacing() const { return spacing_; }
  void SetSpacing(int value);
  bool Flat() const { return core_.Flat; }
  void SetFlat(bool value);
  TButtonStyle Style() const { return style_; }
  void SetStyle(TButtonStyle value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value);
  bool GrayedInactive() const { return grayedInactive_; }
  void SetGrayedInactive(bool value);
  bool MarkDropDown() const { return markDropDown_; }
  void SetMarkDropDown(bool value);

  // The glyph strip (copied); nullptr empties it.
  void SetGlyph(HBITMAP bitmap);
  int NumGlyphs() const { return glyph_.NumGlyphs(); }
  // Taken as a byte and cut to at most 5.
  void SetNumGlyphs(int value);

  int GroupIndex() const { return core_.GroupIndex; }
  void SetGroupIndex(int value);
  bool AllowAllUp() const { return core_.AllowAllUp; }
  void SetAllowAllUp(bool value);
  bool Down() const { return core_.Down; }
  // Only with a GroupIndex; the down button of a group is released only with
  // AllowAllUp (or by another button of the group going down).
  void SetDown(bool value);

  bool AllowTimer() const { return allowTimer_; }
  // Switching it off stops the repeat.
  void SetAllowTimer(bool value);
  unsigned InitPause = 500;        // ms from the press to the first repeated click
  unsigned RepeatInterval = 100;   // ms between repeated clicks
  int ModalResult = 0;             // set on the parent form when clicked

  // The menu a press opens (not owned; the button forgets it when it goes).
  fw::TPopupMenu* DropDownMenu() const { return menu_; }
  void SetDropDownMenu(fw::TPopupMenu* menu);
  TSkDropDownMenuPos MenuPosition = TSkDropDownMenuPos::dmpBottom;

  TButtonState State() const { return core_.State; }
  bool MouseInControl() const { return core_.MouseInControl; }
  TSkButtonGlyph& ButtonGlyph() { return glyph_; }

  // Draws the whole button onto dc at (0, 0) as a paint does.
  void PaintTo(HDC dc);
  // Clicks as a release inside does: the parent form's modal result, then
  // onClick.
  virtual void Click();

  std::function<void()> onClick;
  std::function<void()> onDblClick;
  std::function<void()> onMouseEnter;
  std::function<void()> onMouseLeave;
  // Mouse messages on the button, client co-ordinates.
  std::function<void(TMouseButton button, int x, int y)> onMouseDown;
  std::function<void(int x, int y)> onMouseMove;
  std::function<void(TMouseButton button, int x, int y)> onMouseUp;

 protected:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Composes the button into dc (the off-screen image).
  virtual void Paint(HDC dc, int width, int height);
  // Draws glyph and caption into the face rectangle.
  virtual void PaintFace(HDC dc, const TRect& face, TButtonState state, bool popupMark);
  // A press of the mouse on the button; left tells the left button.
  virtual void MouseDown(bool left, int x, int y);
  // Repaints at once.
  void Repaint();
  TSpeedButtonCore& Core() { return core_; }
  // The text flags of the caption: Alignment, adjusted for the reading order.
  UINT CaptionTextFlags() const;

 private:
  TRect PaintButtonFrame(HDC dc, TRect rect, bool pressed);
  void MouseMove(int x, int y);
  void MouseUp(bool left, int x, int y);
  void EndPress(bool left, int x, int y);
  void NotifyGroup();
  void RefreshMouseInside();
  void MouseEntered();
  void MouseLeft();
  void EnsureStateImage();
  // Shows the drop-down menu at the client point; forced ignores the menu's
  // AutoPopup. Returns true when the menu was shown (and is closed again).
  bool PopDropDownMenu(TPoint point, bool forced);
  void RepeatTick();
  bool Inside(int x, int y) const;
  void ActionChange(fw::TCustomAction& sender, bool checkDefaults) override;
  void ActionGone(fw::TCustomAction& sender) override;
  void TakeActionImage(const fw::TImageList& images, int index);

  TSpeedButtonCore core_;
  TSkButtonGlyph glyph_;
  fw::TBitmapHandle drawImage_;   // the off-screen image of the last paint
  int drawWidth_ = 0;             // size of drawImage_
  int drawHeight_ = 0;
  TButtonLayout layout_ = TButtonLayout::blGlyphTop;
  int margin_ = -1;
  int spacing_ = 1;
  TButtonStyle style_ = TButtonStyle::bsAutoDetect;
  bool transparent_ = false;
  bool grayedInactive_ = true;
  bool markDropDown_ = true;
  bool allowTimer_ = false;
  bool timerRunning_ = false;     // the repeat timer is set
  bool tracking_ = false;         // a mouse-leave notice is requested
  fw::TPopupMenu* menu_ = nullptr;   // not owned
  fw::TCustomAction* action_ = nullptr;   // not owned; it tells us when it goes
  std::string hint_;
  std::unique_ptr<fw::THintTip> hintTip_;   // made with the first hint
  HFONT font_ = nullptr;          // not owned; nullptr: the form's font
  TBiDiMode biDiMode_ = TBiDiMode::bdLeftToRight;
};

}  // namespace setupkit
