/*
 * Implements the self-drawn speed button: window messages reach WndProc, which passes presses,
 * moves and releases to the state core (core_). The core decides the up, down and exclusive state,
 * clicks and group changes, and the button then repaints, notifies siblings with the same
 * GroupIndex and fires Click. Each paint composes the whole button into a cached off-screen bitmap
 * the size of the client area (frame rings, dither, shifted face, then glyph and caption through
 * glyph_) and copies it to the window with one BitBlt. An attached action feeds caption, hint,
 * enabled, visible, checked and image through ActionChange. A left press may open the drop-down
 * menu and end the press at once, and a timer repeats clicks while a held button stays down.
 */
#include "setupkit/sk_speed_button.h"

#include "framework/ui/form.h"
#include "setupkit/sk_utils_win.h"

namespace setupkit {
namespace {

// ID of the repeat timer, the only timer this window sets; WM_TIMER checks it before calling
// RepeatTick.
constexpr UINT_PTR kRepeatTimer = 1;

// Maps the framework menu's alignment to the enum MenuPopupPoint takes; with no menu it returns
// paLeft.
TPopupAlignment MenuAlignmentOf(const fw::TPopupMenu* menu) {
  if (!menu) return TPopupAlignment::paLeft;
  switch (menu->Alignment) {
    case fw::TPopupAlignment::paRight: return TPopupAlignment::paRight;
    case fw::TPopupAlignment::paCenter: return TPopupAlignment::paCenter;
    case fw::TPopupAlignment::paLeft: break;
  }
  return TPopupAlignment::paLeft;
}

// Reads the current system colour at each call, so a colour scheme change needs no cached values
// here; BtnFace and any unlisted value give COLOR_BTNFACE.
COLORREF FrameColor(TFrameColor c) {
  switch (c) {
    case TFrameColor::WindowFrame: return GetSysColor(COLOR_WINDOWFRAME);
    case TFrameColor::BtnHighlight: return GetSysColor(COLOR_BTNHIGHLIGHT);
    case TFrameColor::BtnShadow: return GetSysColor(COLOR_BTNSHADOW);
    case TFrameColor::BtnFace: break;
  }
  return GetSysColor(COLOR_BTNFACE);
}

// Empty or inverted rectangles draw nothing, e.g. right == left; the brush is made per call and
// freed by its handle on return.
void FillPart(HDC dc, int left, int top, int right, int bottom, COLORREF color) {
  if (right <= left || bottom <= top) return;
  fw::TBrushHandle brush(CreateSolidBrush(color));
  RECT r{left, top, right, bottom};
  FillRect(dc, &r, brush.Get());
}

// One ring of width 1: top and left edges in `first`, bottom and right edges
// (with the bottom-left and top-right corners) in `second`.
void Frame3D(HDC dc, const TRect& r, COLORREF first, COLORREF second) {
  // right and bottom are the last column and row inside r: for {0,0,25,25} the first colour covers
  // column 0 rows 0..23 and row 0 columns 0..23, and the second covers column 24 rows 0..24 and
  // row 24 columns 0..24.
  const int right = r.Right - 1, bottom = r.Bottom - 1;
  FillPart(dc, r.Left, r.Top, r.Left + 1, bottom, first);
  FillPart(dc, r.Left, r.Top, right, r.Top + 1, first);
  FillPart(dc, right, r.Top, right + 1, bottom + 1, second);
  FillPart(dc, r.Left, bottom, right + 1, bottom + 1, second);
}

// A negative `by` grows the rectangle, which Paint uses to draw the pattern one pixel past the
// face.
void Shrink(TRect& r, int by) {
  r.Left += by;
  r.Top += by;
  r.Right -= by;
  r.Bottom -= by;
}

// The two-colour dither of an exclusive (stays down) button face.
void FillPattern(HDC dc, const TRect& r) {
  // A monochrome pattern brush takes its two colours from the DC's text and background colours, so
  // both are set around FillRect and restored after; each row is a WORD because CreateBitmap needs
  // word-aligned rows.
  static const WORD bits[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
  fw::TBitmapHandle pattern(CreateBitmap(8, 8, 1, 1, bits));
  fw::TBrushHandle brush(CreatePatternBrush(pattern.Get()));
  const COLORREF oldText = SetTextColor(dc, GetSysColor(COLOR_BTNFACE));
  const COLORREF oldBack = SetBkColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
  RECT rect{r.Left, r.Top, r.Right, r.Bottom};
  FillRect(dc, &rect, brush.Get());
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBack);
}

// The off-screen image's device: the image and the form font selected while
// it lives, both undone before the context goes.
struct TImageDC {
  // Member order matters: dc is built first and destroyed last, after the font and then the bitmap
  // selections are undone.
  TImageDC(HDC like, HBITMAP image, HFONT font)
      : dc(like), bitmap(dc.Get(), image), font(dc.Get(), font) {}
  HDC Get() const { return dc.Get(); }
  fw::TMemoryDC dc;
  fw::TSelectedObject bitmap;
  fw::TSelectedObject font;
};

}  // namespace

TSkSpeedButton::TSkSpeedButton(const TSkSpeedButtonCreateArgs& args) {
  // Glyph changes made through glyph_ itself, as via ButtonGlyph(), repaint the button.
  glyph_.OnChange = [this] { Invalidate(); };
  SetName(args.name);
  CreateOwnWindowOfClass(L"TSkSpeedButton", 0, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, args.caption, args.parent,
                         args.left, args.top, args.width, args.height);
  PlaceAsGraphicControl();
  SetShowHint(true);
}

// The action and the menu drop this button before it goes, so neither calls back into a destroyed
// object; the timer is killed only while a window exists.
TSkSpeedButton::~TSkSpeedButton() {
  if (action_) action_->RemoveClient(this);
  if (menu_) menu_->RemoveFreeNotification(this);
  if (Handle() && timerRunning_) KillTimer(Handle(), kRepeatTimer);
}

// Setting the same action again does nothing; the old action loses this client first, and
// ActionChange with checkDefaults false then copies every property.
void TSkSpeedButton::SetAction(fw::TCustomAction* action) {
  if (action == action_) return;
  if (action_) action_->RemoveClient(this);
  action_ = action;
  if (action_) {
    action_->AddClient(this);
    ActionChange(*action_, false);
  }
}

// With checkDefaults a property is taken only while the button still holds its default-looking
// value (empty caption, enabled, empty hint, visible, not down); without it, all are overwritten.
void TSkSpeedButton::ActionChange(fw::TCustomAction& sender, bool checkDefaults) {
  // What every control takes from its action.
  if (!checkDefaults || Text().empty()) SetText(sender.Caption());
  if (!checkDefaults || Enabled()) SetEnabled(sender.Enabled());
  if (!checkDefaults || hint_.empty()) SetHint(sender.Hint());
  if (!checkDefaults || Visible()) SetVisible(sender.Visible());
  // What the speed button takes besides.
  if (core_.GroupIndex != 0 && (!checkDefaults || !core_.Down)) SetDown(sender.Checked());
  const fw::TImageList* images = sender.Images();
  // The action's image is used only when the button has no glyph and the index lies in 0..Count-1;
  // ImageIndex -1, or 5 with 5 images, leaves the glyph alone.
  if (!glyph_.SourceBitmap() && images && sender.ImageIndex() >= 0 && sender.ImageIndex() < images->Count()) {
    TakeActionImage(*images, sender.ImageIndex());
  }
}

void TSkSpeedButton::ActionGone(fw::TCustomAction& sender) {
  if (action_ == &sender) action_ = nullptr;
}

// Draws the image onto a fuchsia field in a screen-compatible bitmap the size of the list's
// images, then gives it to the glyph with fuchsia as the transparent colour, so unpainted pixels
// show through.
void TSkSpeedButton::TakeActionImage(const fw::TImageList& images, int index) {
  constexpr COLORREF kFuchsia = RGB(255, 0, 255);
  fw::TBitmapHandle image(CreateCompatibleBitmap(fw::TWindowDC(nullptr).Get(), images.Width(), images.Height()));
  {
    // The inner block deselects the bitmap and frees the memory DC before the glyph receives the
    // bitmap.
    fw::TMemoryDC dc(nullptr);
    fw::TSelectedObject selection(dc.Get(), image.Get());
    FillPart(dc.Get(), 0, 0, images.Width(), images.Height(), kFuchsia);
    ImageList_Draw(images.Handle(), index, dc.Get(), 0, 0, ILD_NORMAL);
  }
  glyph_.SetSourceBitmap(image.Get(), kFuchsia);
  Invalidate();
}

void TSkSpeedButton::SetHint(const std::string& value) {
  hint_ = value;
  // The tooltip is created with the first non-empty hint once the window exists; clearing the hint
  // keeps it, and WM_NOTIFY then answers with the empty hint.
  if (!hint_.empty() && !hintTip_ && Handle()) hintTip_ = std::make_unique<fw::THintTip>(Handle());
}

HFONT TSkSpeedButton::Font() const { return font_ ? font_ : fw::DefaultFont(); }

void TSkSpeedButton::SetFont(HFONT font) {
  if (font == font_) return;
  font_ = font;
  Invalidate();
}

void TSkSpeedButton::SetBiDiMode(TBiDiMode value) {
  if (value == biDiMode_) return;
  biDiMode_ = value;
  Invalidate();
}

// Each setter compares first, so an unchanged value causes no repaint; a change only invalidates,
// and the next WM_PAINT draws it.
void TSkSpeedButton::SetAlignment(TAlignment value) {
  if (value == glyph_.Alignment) return;
  glyph_.Alignment = value;
  Invalidate();
}
void TSkSpeedButton::SetWordWrap(bool value) {
  if (value == glyph_.WordWrap) return;
  glyph_.WordWrap = value;
  Invalidate();
}
void TSkSpeedButton::SetLayout(TButtonLayout value) {
  if (value == layout_) return;
  layout_ = value;
  Invalidate();
}
void TSkSpeedButton::SetMargin(int value) {
  // -1 is the lowest accepted value; e.g. -5 is ignored and the old margin stays.
  if (value < -1 || value == margin_) return;
  margin_ = value;
  Invalidate();
}
void TSkSpeedButton::SetSpacing(int value) {
  if (value == spacing_) return;
  spacing_ = value;
  Invalidate();
}
void TSkSpeedButton::SetFlat(bool value) {
  if (value == core_.Flat) return;
  core_.Flat = value;
  Invalidate();
}
void TSkSpeedButton::SetStyle(TButtonStyle value) {
  if (value == style_) return;
  style_ = value;
  Invalidate();
}
void TSkSpeedButton::SetTransparent(bool value) {
  if (value == transparent_) return;
  transparent_ = value;
  Invalidate();
}
void TSkSpeedButton::SetGrayedInactive(bool value) {
  if (value == grayedInactive_) return;
  grayedInactive_ = value;
  Invalidate();
}
void TSkSpeedButton::SetMarkDropDown(bool value) {
  if (value == markDropDown_) return;
  markDropDown_ = value;
  Invalidate();
}

void TSkSpeedButton::SetGlyph(HBITMAP bitmap) {
  glyph_.SetSourceBitmap(bitmap);
  Invalidate();
}

void TSkSpeedButton::SetNumGlyphs(int value) {
  // Cut to a byte, then capped: 300 becomes 44, then 5; -1 becomes 255, then 5.
  value = static_cast<uint8_t>(value);
  if (value > 5) value = 5;
  if (value == glyph_.NumGlyphs()) return;
  glyph_.SetNumGlyphs(value);
  Invalidate();
}

// Group settings reach the siblings at once; NotifyGroup does nothing while GroupIndex is 0.
void TSkSpeedButton::SetGroupIndex(int value) {
  if (value == core_.GroupIndex) return;
  core_.GroupIndex = value;
  NotifyGroup();
}

void TSkSpeedButton::SetAllowAllUp(bool value) {
  if (value == core_.AllowAllUp) return;
  core_.AllowAllUp = value;
  NotifyGroup();
}

void TSkSpeedButton::SetDown(bool value) {
  bool notify = false;
  // The core decides whether Down changes and whether the siblings must hear; the button redraws
  // synchronously before they are told.
  if (!core_.SetDown(value, notify)) return;
  Repaint();
  if (notify) NotifyGroup();
}

// Switching off during a hold kills the running repeat; switching on affects only the next press.
void TSkSpeedButton::SetAllowTimer(bool value) {
  allowTimer_ = value;
  if (!value && timerRunning_) {
    KillTimer(Handle(), kRepeatTimer);
    timerRunning_ = false;
  }
}

// The callback clears menu_ when the menu is destroyed; the arrow mark is redrawn only while
// MarkDropDown shows it.
void TSkSpeedButton::SetDropDownMenu(fw::TPopupMenu* menu) {
  if (menu_ && menu_ != menu) menu_->RemoveFreeNotification(this);
  menu_ = menu;
  if (menu_) {
    menu_->FreeNotification(this, [this] {
      menu_ = nullptr;
      if (markDropDown_) Invalidate();
    });
  }
  if (markDropDown_) Invalidate();
}

// Unlike Invalidate, paints now: FALSE skips erasing and UpdateWindow delivers WM_PAINT before
// returning.
void TSkSpeedButton::Repaint() {
  if (!Handle()) return;
  InvalidateRect(Handle(), nullptr, FALSE);
  UpdateWindow(Handle());
}

// Hit-tests through InsideButton against the client size; the mouse tests show (12, 25) on a 25x25
// button counting as inside.
bool TSkSpeedButton::Inside(int x, int y) const {
  RECT r{};
  GetClientRect(Handle(), &r);
  return InsideButton(x, y, r.right, r.bottom);
}

void TSkSpeedButton::EnsureStateImage() {
  // Disabled wins; otherwise a flat button prepares its inactive image and a framed one its up
  // image.
  glyph_.MakeStateImage(!Enabled() ? bsDisabled : core_.Flat ? bsInactive : bsUp);
}

// ---------------------------------------------------------------- painting

void TSkSpeedButton::PaintTo(HDC dc) {
  RECT client{};
  GetClientRect(Handle(), &client);
  const int w = client.right, h = client.bottom;
  // The off-screen bitmap is rebuilt only when missing or resized, and is at least 1x1 so a
  // zero-sized button still gets a valid bitmap.
  if (!drawImage_ || w != drawWidth_ || h != drawHeight_) {
    drawImage_.Reset(CreateCompatibleBitmap(fw::TWindowDC(nullptr).Get(), w > 0 ? w : 1, h > 0 ? h : 1));
    drawWidth_ = w;
    drawHeight_ = h;
  }
  // The memory DC is compatible with dc and holds the cached image and the caption font; the
  // finished w x h image is copied in one step, so no half-drawn button shows.
  TImageDC mem(dc, drawImage_.Get(), Font());
  Paint(mem.Get(), w, h);
  BitBlt(dc, 0, 0, w, h, mem.Get(), 0, 0, SRCCOPY);
}

void TSkSpeedButton::Paint(HDC dc, int width, int height) {
  // The core turns state, enabled, grayedInactive and transparency into what to draw: frame,
  // pattern, shift and glyph state.
  const TPaintStates p = core_.Paint(Enabled(), grayedInactive_, transparent_);
  TRect rect{0, 0, width, height};
  FillPart(dc, 0, 0, width, height, GetSysColor(COLOR_BTNFACE));
  // The face colour goes down first; a transparent button then has its parent's background painted
  // over it.
  if (transparent_) PaintParentBackground(Handle(), dc);
  // Pressed or exclusive states draw the sunken frame; a flat button without a frame still
  // reserves a 2-pixel border.
  if (p.frame) {
    rect = PaintButtonFrame(dc, rect, core_.State == bsDown || core_.State == bsExclusive);
  } else if (core_.Flat) {
    Shrink(rect, 2);
  }
  // The dither covers one pixel more on each side, then the rectangle is restored: a face
  // {2,2,23,23} is patterned over {1,1,24,24}.
  if (p.pattern) {
    Shrink(rect, -1);
    FillPattern(dc, rect);
    Shrink(rect, 1);
  }
  // A pressed face moves one pixel right and down, keeping its size.
  if (p.shifted) {
    rect.Left += 1;
    rect.Right += 1;
    rect.Top += 1;
    rect.Bottom += 1;
  }
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  PaintFace(dc, rect, p.glyph, markDropDown_ && menu_ != nullptr);
}

// Only bdRightToLeft mirrors left and right; centre stays. bdRightToLeftNoAlign with taLeftJustify
// gives DT_LEFT | DT_RTLREADING, since every mode but bdLeftToRight adds right-to-left reading.
UINT TSkSpeedButton::CaptionTextFlags() const {
  TAlignment alignment = glyph_.Alignment;
  if (biDiMode_ == TBiDiMode::bdRightToLeft && alignment != TAlignment::taCenter) {
    alignment = alignment == TAlignment::taLeftJustify ? TAlignment::taRightJustify : TAlignment::taLeftJustify;
  }
  UINT flags = alignment == TAlignment::taLeftJustify ? DT_LEFT
               : alignment == TAlignment::taRightJustify ? DT_RIGHT
                                                          : DT_CENTER;
  if (biDiMode_ != TBiDiMode::bdLeftToRight) flags |= DT_RTLREADING;
  return flags;
}

void TSkSpeedButton::PaintFace(HDC dc, const TRect& face, TButtonState state, bool popupMark) {
  glyph_.Render(dc, face, Text(), layout_, margin_, spacing_, state, popupMark, CaptionTextFlags());
}

TRect TSkSpeedButton::PaintButtonFrame(HDC dc, TRect rect, bool pressed) {
  // Every style except bsWin31 counts as the new look; each ring shrinks the rectangle by one and
  // a final shrink leaves the face, so two rings on 25x25 return {3,3,22,22}.
  const bool newLook = style_ != TButtonStyle::bsWin31;
  const TFrameSpec spec = FrameRingsFor(pressed, newLook, core_.Flat);
  for (const TFrameRing& ring : spec.rings) {
    Frame3D(dc, rect, FrameColor(ring.first), FrameColor(ring.second));
    Shrink(rect, 1);
  }
  if (spec.shadowCorner) {
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    FillPart(dc, rect.Left, rect.Top, rect.Left + 1, rect.Bottom - 1, shadow);
    FillPart(dc, rect.Left, rect.Top, rect.Right, rect.Top + 1, shadow);
  }
  Shrink(rect, 1);
  return rect;
}

// ---------------------------------------------------------------- mouse

void TSkSpeedButton::MouseDown(bool left, int x, int y) {
  // While a menu opened by this button is up, further presses are ignored; WM_LBUTTONDBLCLK checks
  // the same flag.
  if (core_.MenuTracking) return;
  if (onMouseDown) onMouseDown(left ? TMouseButton::mbLeft : TMouseButton::mbRight, x, y);
  if (core_.MouseDown(left, Enabled())) Repaint();
  // Only an enabled left press captures the mouse and may open the menu or start the repeat.
  if (!left || !Enabled()) return;
  SetCapture(Handle());
  // MenuTracking stays true while the menu loop runs; the guard's destructor clears it on any
  // exit, an exception included.
  core_.MenuTracking = true;
  struct TReset {
    bool& flag;
    ~TReset() { flag = false; }
  } reset{core_.MenuTracking};
  RECT r{};
  GetClientRect(Handle(), &r);
  // When the menu was shown, the press ends at once at the press point.
  if (PopDropDownMenu(MenuPopupPoint(MenuPosition, MenuAlignmentOf(menu_), r.right, r.bottom), false)) {
    EndPress(true, x, y);
    // A click that closed the menu on this button must not press it again.
    MSG next;
    // PM_NOREMOVE only looks; the press is dropped only when its client point lies inside this
    // button.
    if (PeekMessageW(&next, Handle(), WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, PM_NOREMOVE) &&
        (next.message == WM_LBUTTONDOWN || next.message == WM_LBUTTONDBLCLK) &&
        Inside(static_cast<short>(LOWORD(next.lParam)), static_cast<short>(HIWORD(next.lParam)))) {
      DropPendingMessage(Handle(), next.message);
    }
  }
  // The first repeat waits InitPause; RepeatTick then re-arms the timer at RepeatInterval.
  if (allowTimer_) {
    SetTimer(Handle(), kRepeatTimer, InitPause, nullptr);
    timerRunning_ = true;
  }
}

void TSkSpeedButton::MouseMove(int x, int y) {
  // One WM_MOUSELEAVE is requested per stay; tracking_ stays set until MouseLeft clears it.
  if (!tracking_) {
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, Handle(), 0};
    tracking_ = TrackMouseEvent(&track) != FALSE;
    MouseEntered();
  }
  if (onMouseMove) onMouseMove(x, y);
  if (core_.MouseMove(Inside(x, y))) Repaint();
}

void TSkSpeedButton::MouseUp(bool left, int x, int y) {
  // Capture is released before onMouseUp and EndPress run.
  if (left && GetCapture() == Handle()) ReleaseCapture();
  if (onMouseUp) onMouseUp(left ? TMouseButton::mbLeft : TMouseButton::mbRight, x, y);
  EndPress(left, x, y);
  if (timerRunning_) {
    KillTimer(Handle(), kRepeatTimer);
    timerRunning_ = false;
  }
}

void TSkSpeedButton::EndPress(bool left, int x, int y) {
  // Dragging is read before core_.EndPress resets it; only a left release ending a drag notifies
  // the group, redraws (at once inside, later outside) and may click, and the hover state is then
  // re-read from the real cursor.
  const bool wasDragging = core_.Dragging;
  const bool inside = Inside(x, y);
  const TSpeedButtonCore::TEndPress r = core_.EndPress(left, inside);
  if (wasDragging && left) {
    if (r.notifyGroup) NotifyGroup();
    if (inside) Repaint();
    else Invalidate();
    if (r.click) Click();
  }
  RefreshMouseInside();
}

void TSkSpeedButton::Click() {
  // The modal result goes to the window's form before handlers run; onClick takes precedence, so
  // an action is not executed while onClick is set.
  if (ModalResult != 0) {
    if (fw::TForm* form = fw::TForm::OfWindow(Handle())) form->SetModalResult(ModalResult);
  }
  if (onClick) {
    onClick();
  } else if (action_) {
    action_->Execute();
  }
}

bool TSkSpeedButton::PopDropDownMenu(TPoint point, bool forced) {
  // WM_CANCELMODE to the top-level window ends any mode there first; capture is released because
  // the menu runs its own loop, returning after it closes.
  if (!menu_ || !(forced || menu_->AutoPopup)) return false;
  if (HWND parent = GetAncestor(Handle(), GA_ROOT)) SendMessageW(parent, WM_CANCELMODE, 0, 0);
  menu_->PopupComponent = this;
  POINT p{point.X, point.Y};
  ClientToScreen(Handle(), &p);
  if (GetCapture() == Handle()) ReleaseCapture();
  menu_->Popup(p.x, p.y, Handle());
  return true;
}

void TSkSpeedButton::RepeatTick() {
  // Re-arming on every tick gives the first repeat after InitPause and later ones every
  // RepeatInterval, e.g. 300 ms, then every 100 ms; a throwing click stops the timer before the
  // exception leaves.
  SetTimer(Handle(), kRepeatTimer, RepeatInterval, nullptr);
  if (core_.State == bsDown && GetCapture() == Handle()) {
    try {
      Click();
    } catch (...) {
      KillTimer(Handle(), kRepeatTimer);
      timerRunning_ = false;
      throw;
    }
  }
}

// Only speed buttons on the same parent with the same non-zero GroupIndex are reached; each gets
// this button's Down and AllowAllUp and repaints if it changed.
void TSkSpeedButton::NotifyGroup() {
  if (core_.GroupIndex == 0) return;
  HWND parent = GetParent(Handle());
  if (!parent) return;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    auto* other = dynamic_cast<TSkSpeedButton*>(FromHandle(child));
    if (!other || other == this || other->core_.GroupIndex != core_.GroupIndex) continue;
    if (other->core_.GroupChanged(core_.Down, core_.AllowAllUp)) other->Repaint();
  }
}

void TSkSpeedButton::MouseEntered() {
  // Entering counts only when enabled and an active window of this thread exists; only a flat
  // button repaints, since its frame shows under the mouse.
  if (core_.MouseInControl || !Enabled() || !ActiveWindowInThisThread()) return;
  core_.MouseInControl = true;
  if (core_.Flat) Repaint();
  if (onMouseEnter) onMouseEnter();
}

void TSkSpeedButton::MouseLeft() {
  // Cleared before the early returns so the next move requests a new notice; leaving during a drag
  // keeps MouseInControl set.
  tracking_ = false;
  if (!core_.MouseInControl || !Enabled() || core_.Dragging) return;
  core_.MouseInControl = false;
  if (core_.Flat) Invalidate();
  if (onMouseLeave) onMouseLeave();
}

void TSkSpeedButton::RefreshMouseInside() {
  POINT cursor{};
  GetCursorPos(&cursor);
  // Hover is recomputed from the cursor's screen position: this window must lie under it, the
  // button be enabled and an active window exist in the thread.
  const bool inside = Enabled() && WindowFromPoint(cursor) == Handle() && ActiveWindowInThisThread();
  if (inside == core_.MouseInControl) return;
  core_.MouseInControl = inside;
  if (inside) {
    if (core_.Flat) Repaint();
    if (onMouseEnter) onMouseEnter();
  } else {
    if (core_.Flat) Invalidate();
    if (onMouseLeave) onMouseLeave();
  }
}

LRESULT TSkSpeedButton::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Sign-extended through short, so points left of or above the button come out negative rather
  // than near 65535.
  const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
  switch (message) {
    case WM_ERASEBKGND:
      // No erase: PaintTo covers the whole client area.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(Handle(), &ps);
      PaintTo(dc);
      EndPaint(Handle(), &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      // Painted behind a see-through control above it.
      PaintTo(reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_LBUTTONDOWN:
      MouseDown(true, x, y);
      return 0;
    case WM_LBUTTONDBLCLK:
      // A double click while the menu is up is dropped; otherwise it acts as a press, and
      // onDblClick fires only if Down holds afterwards.
      if (core_.MenuTracking) return 0;
      MouseDown(true, x, y);
      if (core_.Down && onDblClick) onDblClick();
      return 0;
    case WM_RBUTTONDOWN:
      MouseDown(false, x, y);
      RefreshMouseInside();
      return 0;
    case WM_RBUTTONUP:
      if (onMouseUp) onMouseUp(TMouseButton::mbRight, x, y);
      RefreshMouseInside();
      return 0;
    case WM_NOTIFY:
      // The tooltip's text request gets the hint, or an empty text while ShowHint is off; other
      // notifications go to the base window.
      if (hintTip_ && hintTip_->AnswerTextRequest(lParam, ShowHint() ? hint_ : std::string())) return 0;
      return TWindow::WndProc(message, wParam, lParam);
    case WM_MOUSEMOVE:
      MouseMove(x, y);
      return 0;
    case WM_LBUTTONUP:
      MouseUp(true, x, y);
      return 0;
    case WM_MOUSELEAVE:
      MouseLeft();
      return 0;
    case WM_GETDLGCODE:
      // A button to the dialog manager: Alt and the caption's underlined
      // letter reach it as BM_CLICK, and it never takes the focus.
      return DLGC_BUTTON;
    case BM_CLICK:
      // The caption's access key (or a tool): one click, as a standard
      // button gives; a grouped button does not go down for it.
      if (Enabled()) Click();
      return 0;
    // Losing capture changes no state here.
    case WM_CAPTURECHANGED:
      return 0;
    case WM_TIMER:
      if (wParam == kRepeatTimer) RepeatTick();
      return 0;
    case WM_ENABLE:
      // Enabling or disabling prepares the glyph image for the new state, re-reads hover and
      // repaints at once.
      EnsureStateImage();
      RefreshMouseInside();
      Repaint();
      return 0;
    case WM_SHOWWINDOW: {
      const LRESULT r = TWindow::WndProc(message, wParam, lParam);
      // Hover is re-read only when shown, after the base window has handled the message.
      if (wParam) RefreshMouseInside();
      return r;
    }
    case WM_SETTEXT: {
      const LRESULT r = TWindow::WndProc(message, wParam, lParam);
      Invalidate();
      return r;
    }
    case WM_SYSCOLORCHANGE:
      // Cached glyph images hold the old system colours, so they are dropped before the repaint.
      glyph_.ReleaseImages();
      Invalidate();
      return 0;
    default:
      return TWindow::WndProc(message, wParam, lParam);
  }
}

}  // namespace setupkit
