/*
 * Holds the speed button's behaviour apart from any window: the frame's ring colours for each
 * look, the hit test, the point where the drop-down menu opens, and the state changes of
 * TSpeedButtonCore. One press runs as MouseDown, any number of MouseMove calls, then EndPress;
 * MouseMove and EndPress act only while Dragging is set. Paint is called at the start of each
 * paint. The core knows no other buttons: when SetDown or EndPress set notifyGroup, the caller
 * passes GroupChanged to the rest of the group.
 */
#include "setupkit/speed_button_state.h"

namespace setupkit {

TFrameSpec FrameRingsFor(bool pressed, bool newLook, bool flat) {
  using C = TFrameColor;
  TFrameSpec s;
  if (pressed) {
    if (flat) {
      s.rings = {{C::WindowFrame, C::BtnHighlight}};
    } else if (newLook) {
      s.rings = {{C::WindowFrame, C::BtnHighlight}, {C::BtnShadow, C::BtnFace}};
    } else {
      // The old look's pressed frame is a single ring in the window-frame colour; its inner shadow
      // comes from shadowCorner rather than from a second ring.
      s.rings = {{C::WindowFrame, C::WindowFrame}};
      s.shadowCorner = true;
    }
  } else if (newLook) {
    s.rings = flat ? std::vector<TFrameRing>{{C::BtnHighlight, C::BtnShadow}}
                   : std::vector<TFrameRing>{{C::BtnHighlight, C::WindowFrame}, {C::BtnFace, C::BtnShadow}};
  } else {
    s.rings = flat ? std::vector<TFrameRing>{{C::BtnHighlight, C::WindowFrame}}
                   : std::vector<TFrameRing>{{C::WindowFrame, C::WindowFrame}, {C::BtnHighlight, C::BtnShadow}};
  }
  return s;
}

bool InsideButton(int32_t x, int32_t y, int32_t width, int32_t height) {
  return x >= 0 && x < width && y >= 0 && y <= height;
}

TPoint MenuPopupPoint(TSkDropDownMenuPos position, TPopupAlignment alignment, int32_t width, int32_t height) {
  if (position == TSkDropDownMenuPos::dmpBottom) {
    switch (alignment) {
      case TPopupAlignment::paLeft: return {-1, height};
      case TPopupAlignment::paRight: return {width + 1, height};
      case TPopupAlignment::paCenter: return {width / 2, height};
    }
  }
  // dmpRight lands here, and so does any alignment the first switch did not match. paCenter falls
  // through to the middle of the bottom edge, so width 25 and height 20 give (12, 20).
  switch (alignment) {
    case TPopupAlignment::paLeft: return {width, -1};
    case TPopupAlignment::paRight: return {-1, -1};
    case TPopupAlignment::paCenter: break;
  }
  return {width / 2, height};
}

TPaintStates TSpeedButtonCore::Paint(bool enabled, bool grayedInactive, bool transparent, bool designing) {
  if (!enabled) {
    State = bsDisabled;
    Dragging = false;
  } else if (State == bsDisabled) {
    State = Down && GroupIndex != 0 ? bsExclusive : bsUp;
  }
  TPaintStates p{};
  p.draw = Flat && !MouseInControl && !designing ? bsInactive : State;
  // An exclusive button keeps its frame even when it is drawn inactive, so a flat button that is
  // down still looks down while the mouse is away.
  p.frame = p.draw != bsInactive || State == bsExclusive;
  // A flat button under the mouse shows its frame without the dither. A transparent button never
  // gets the dither.
  p.pattern = State == bsExclusive && !transparent && (!Flat || p.draw == bsInactive);
  p.shifted = State == bsDown || State == bsExclusive;
  // With grayedInactive, a flat button away from the mouse shows the grey image, but a disabled
  // one still shows its disabled image.
  p.glyph = State == bsDisabled || !grayedInactive ? State : p.draw;
  return p;
}

bool TSpeedButtonCore::SetDown(bool value, bool& notifyGroup) {
  notifyGroup = false;
  if (GroupIndex == 0) value = false;
  if (value == Down) return false;
  // Only a release gets this far, because value differs from a Down that is true. Without
  // AllowAllUp the release is refused.
  if (Down && !AllowAllUp) return false;
  Down = value;
  State = value ? bsExclusive : bsUp;
  notifyGroup = value;
  return true;
}

bool TSpeedButtonCore::MouseDown(bool left, bool enabled) {
  bool repaint = false;
  if (!MouseInControl && enabled) {
    MouseInControl = true;
    repaint = true;
  }
  if (left && enabled) {
    if (!Down) {
      State = bsDown;
      repaint = true;
    }
    Dragging = true;
  }
  return repaint;
}

bool TSpeedButtonCore::MouseMove(bool inside) {
  if (!Dragging) return false;
  TButtonState next = Down ? bsExclusive : bsUp;
  if (inside) next = Down ? bsExclusive : bsDown;
  if (next == State) return false;
  State = next;
  return true;
}

TSpeedButtonCore::TEndPress TSpeedButtonCore::EndPress(bool left, bool inside) {
  TEndPress r;
  if (!Dragging || !left) return r;
  Dragging = false;
  if (GroupIndex == 0) {
    State = bsUp;
    MouseInControl = false;
  } else if (inside) {
    // When SetDown refuses to release a down button, Down keeps its value and the press still ends
    // in a click.
    SetDown(!Down, r.notifyGroup);
  } else if (Down) {
    State = bsExclusive;
  }
  r.click = inside && !MenuTracking;
  return r;
}

bool TSpeedButtonCore::GroupChanged(bool senderDown, bool senderAllowAllUp) {
  bool released = false;
  if (senderDown && Down) {
    Down = false;
    State = bsUp;
    released = true;
  }
  AllowAllUp = senderAllowAllUp;
  return released;
}

}  // namespace setupkit
