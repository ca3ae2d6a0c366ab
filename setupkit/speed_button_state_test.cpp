/*
 * Checks TSpeedButtonCore by running presses straight through its calls, with no window. It also
 * tests the paint decisions for each look and state, re-enabling, the frame rings, the hit test
 * and the menu anchor point. Buttons in a group are separate cores: the test itself forwards
 * GroupChanged wherever notifyGroup asks for it.
 */
#include "setupkit/speed_button_state.h"

#include <gtest/gtest.h>

namespace setupkit {
namespace {

// A press and release, with the release inside or outside the button.
TSpeedButtonCore::TEndPress Press(TSpeedButtonCore& b, bool releaseInside) {
  // MouseMove runs before the release so the state matches where the pointer ended, as it would
  // during a real drag.
  b.MouseDown(true, true);
  b.MouseMove(releaseInside);
  return b.EndPress(true, releaseInside);
}

TEST(SpeedButtonState, UngroupedClicksOnlyWhenReleasedInside) {
  TSpeedButtonCore b;
  b.MouseDown(true, true);
  EXPECT_EQ(b.State, bsDown);
  EXPECT_TRUE(b.Dragging);
  EXPECT_TRUE(b.MouseMove(false));  // dragged out: drawn up
  EXPECT_EQ(b.State, bsUp);
  EXPECT_TRUE(b.MouseMove(true));   // back in: down again
  EXPECT_EQ(b.State, bsDown);
  EXPECT_TRUE(b.EndPress(true, true).click);
  EXPECT_EQ(b.State, bsUp);
  EXPECT_FALSE(b.Dragging);

  // The button is pressed again and released outside: MouseMove(false) draws it up, and EndPress
  // reports no click.
  EXPECT_FALSE(Press(b, false).click);
  EXPECT_EQ(b.State, bsUp);
  // A right press neither drags nor clicks.
  b.MouseDown(false, true);
  EXPECT_FALSE(b.Dragging);
  EXPECT_FALSE(b.EndPress(false, true).click);
  // A press while the drop-down menu was handled clicks nothing.
  b.MenuTracking = true;
  // MenuTracking suppresses only the click; the rest of the press runs as usual.
  EXPECT_FALSE(Press(b, true).click);
}

TEST(SpeedButtonState, GroupKeepsOneButtonDown) {
  TSpeedButtonCore a, b;
  a.GroupIndex = b.GroupIndex = 1;
  TSpeedButtonCore::TEndPress r = Press(a, true);
  EXPECT_TRUE(r.click);
  EXPECT_TRUE(r.notifyGroup);
  EXPECT_TRUE(a.Down);
  EXPECT_EQ(a.State, bsExclusive);

  // Clicking the down button without AllowAllUp leaves it down.
  r = Press(a, true);
  // The refused release still counts as a click, and notifyGroup stays false.
  EXPECT_TRUE(r.click);
  EXPECT_TRUE(a.Down);
  EXPECT_EQ(a.State, bsExclusive);

  // Another button goes down and releases the first.
  r = Press(b, true);
  ASSERT_TRUE(r.notifyGroup);
  // The core never tells its peers, so the caller passes the sender's Down and AllowAllUp to every
  // other button of the group.
  EXPECT_TRUE(a.GroupChanged(b.Down, b.AllowAllUp));
  EXPECT_FALSE(a.Down);
  EXPECT_EQ(a.State, bsUp);

  // With AllowAllUp the down button releases itself.
  b.AllowAllUp = true;
  Press(b, true);
  EXPECT_FALSE(b.Down);
  EXPECT_EQ(b.State, bsUp);

  // A release outside keeps a down button exclusive.
  Press(a, true);
  // a has no AllowAllUp, since GroupChanged copied b's earlier false. MouseDown and MouseMove keep
  // bsExclusive while a is down, and EndPress outside leaves Down alone.
  Press(a, false);
  EXPECT_TRUE(a.Down);
  EXPECT_EQ(a.State, bsExclusive);
}

TEST(SpeedButtonState, DownNeedsAGroup) {
  TSpeedButtonCore b;
  // notify starts true to show that SetDown clears it even when nothing changes.
  bool notify = true;
  EXPECT_FALSE(b.SetDown(true, notify));
  EXPECT_FALSE(b.Down);
  EXPECT_FALSE(notify);
}

TEST(SpeedButtonState, PaintStates) {
  struct Case {
    bool flat, mouseIn, enabled, down, grayed;
    TButtonState state, draw, glyph;
    bool frame, pattern, shifted;
  };
  // Row four shows that with grayedInactive off, the up glyph is kept under an inactive draw. The
  // last row shows a flat down button away from the mouse: it keeps its frame and dither while
  // drawn inactive.
  const Case cases[] = {
      {false, false, true, false, true, bsUp, bsUp, bsUp, true, false, false},
      {false, false, false, false, true, bsDisabled, bsDisabled, bsDisabled, true, false, false},
      {true, false, true, false, true, bsUp, bsInactive, bsInactive, false, false, false},
      {true, false, true, false, false, bsUp, bsInactive, bsUp, false, false, false},
      {true, true, true, false, true, bsUp, bsUp, bsUp, true, false, false},
      {false, false, true, true, true, bsExclusive, bsExclusive, bsExclusive, true, true, true},
      {true, true, true, true, true, bsExclusive, bsExclusive, bsExclusive, true, false, true},
      {true, false, true, true, true, bsExclusive, bsInactive, bsInactive, true, true, true},
  };
  for (const Case& c : cases) {
    TSpeedButtonCore b;
    b.GroupIndex = 1;
    b.Flat = c.flat;
    b.MouseInControl = c.mouseIn;
    bool notify;
    b.SetDown(c.down, notify);
    // transparent is false in every case, so pattern depends only on the exclusive state and on
    // flatness.
    const TPaintStates p = b.Paint(c.enabled, c.grayed, false);
    SCOPED_TRACE(testing::Message() << "flat " << c.flat << " in " << c.mouseIn << " enabled " << c.enabled << " down "
                                    << c.down);
    EXPECT_EQ(b.State, c.state);
    EXPECT_EQ(p.draw, c.draw);
    EXPECT_EQ(p.glyph, c.glyph);
    EXPECT_EQ(p.frame, c.frame);
    EXPECT_EQ(p.pattern, c.pattern);
    EXPECT_EQ(p.shifted, c.shifted);
  }
}

TEST(SpeedButtonState, EnablingAgainRestoresTheState) {
  TSpeedButtonCore b;
  b.GroupIndex = 2;
  bool notify;
  b.SetDown(true, notify);
  // A press on a down button starts dragging but keeps bsExclusive; the disabled paint must then
  // stop the drag.
  b.MouseDown(true, true);
  b.Paint(false, true, false);
  EXPECT_EQ(b.State, bsDisabled);
  EXPECT_FALSE(b.Dragging);
  // Because the button is down with GroupIndex 2, enabling it brings back bsExclusive rather than
  // bsUp.
  b.Paint(true, true, false);
  EXPECT_EQ(b.State, bsExclusive);
}

TEST(SpeedButtonFrame, RingsAndInsideTest) {
  using C = TFrameColor;
  EXPECT_EQ(FrameRingsFor(false, true, false).rings,
            (std::vector<TFrameRing>{{C::BtnHighlight, C::WindowFrame}, {C::BtnFace, C::BtnShadow}}));
  EXPECT_EQ(FrameRingsFor(true, true, false).rings,
            (std::vector<TFrameRing>{{C::WindowFrame, C::BtnHighlight}, {C::BtnShadow, C::BtnFace}}));
  EXPECT_EQ(FrameRingsFor(false, true, true).rings, (std::vector<TFrameRing>{{C::BtnHighlight, C::BtnShadow}}));
  EXPECT_EQ(FrameRingsFor(true, false, true).rings, (std::vector<TFrameRing>{{C::WindowFrame, C::BtnHighlight}}));
  EXPECT_TRUE(FrameRingsFor(true, false, false).shadowCorner);
  EXPECT_EQ(FrameRingsFor(false, false, false).rings,
            (std::vector<TFrameRing>{{C::WindowFrame, C::WindowFrame}, {C::BtnHighlight, C::BtnShadow}}));

  EXPECT_TRUE(InsideButton(0, 25, 25, 25));   // the row below still counts
  // An x equal to the width is already outside.
  EXPECT_FALSE(InsideButton(25, 0, 25, 25));
  EXPECT_FALSE(InsideButton(0, -1, 25, 25));

  EXPECT_EQ(MenuPopupPoint(TSkDropDownMenuPos::dmpBottom, TPopupAlignment::paLeft, 25, 20), (TPoint{-1, 20}));
  EXPECT_EQ(MenuPopupPoint(TSkDropDownMenuPos::dmpBottom, TPopupAlignment::paRight, 25, 20), (TPoint{26, 20}));
  // dmpRight with paLeft opens at the right edge, one pixel above the top.
  EXPECT_EQ(MenuPopupPoint(TSkDropDownMenuPos::dmpRight, TPopupAlignment::paLeft, 25, 20), (TPoint{25, -1}));
  // Under dmpRight, paCenter falls through to the bottom centre, and 25 / 2 rounds down to 12.
  EXPECT_EQ(MenuPopupPoint(TSkDropDownMenuPos::dmpRight, TPopupAlignment::paCenter, 25, 20), (TPoint{12, 20}));
}

}  // namespace
}  // namespace setupkit
