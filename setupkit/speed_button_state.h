// The speed button's behaviour that needs no window: its state transitions
// under the mouse and within a group, which images a paint uses, the rings of
// its frame and the point its drop-down menu opens at.
#pragma once

#include <cstdint>
#include <vector>

#include "setupkit/glyph_layout.h"

namespace setupkit {

enum class TButtonStyle : uint8_t { bsAutoDetect, bsWin31, bsNew };
enum class TSkDropDownMenuPos : uint8_t { dmpBottom, dmpRight };
enum class TPopupAlignment : uint8_t { paLeft, paRight, paCenter };

// Colours of the frame, resolved from the system when drawing.
enum class TFrameColor : uint8_t { WindowFrame, BtnHighlight, BtnShadow, BtnFace };

// One ring of the frame: top and left edge in `first`, bottom and right edge
// in `second`.
struct TFrameRing {
  TFrameColor first;
  TFrameColor second;
  friend bool operator==(const TFrameRing&, const TFrameRing&) = default;
};

struct TFrameSpec {
  std::vector<TFrameRing> rings;  // outermost first
  // The old look's pressed frame adds a shadow line from the bottom-left
  // corner (one above the bottom) up and along the top inside the ring.
  bool shadowCorner = false;
};

// The rings of a button frame; the face lies one pixel inside the last ring.
TFrameSpec FrameRingsFor(bool pressed, bool newLook, bool flat);

// A client point counts as inside when 0 <= x < width and 0 <= y <= height
// (the row just below the bottom edge still counts).
bool InsideButton(int32_t x, int32_t y, int32_t width, int32_t height);

// The client point the drop-down menu opens at.
TPoint MenuPopupPoint(TSkDropDownMenuPos position, TPopupAlignment alignment, int32_t width, int32_t height);

// What one paint draws.
struct TPaintStates {
  TButtonState draw;    // the look: inactive for a flat button without the mouse
  TButtonState glyph;   // the glyph image shown
  bool frame;           // the raised or sunken frame is drawn
  bool pattern;         // the face is filled with the exclusive dither pattern
  bool shifted;         // face content moved one pixel right and down
};

// The state of one speed button. Members are public: the button reads and
// writes them as its properties; the operations below keep them consistent.
class TSpeedButtonCore {
 public:
  TButtonState State = bsUp;   // never bsInactive
  bool Down = false;           // stays down; only with a GroupIndex
  bool Dragging = false;       // the left button went down here and is held
  bool Flat = false;
  bool MouseInControl = false;
  bool AllowAllUp = false;
  bool MenuTracking = false;   // a press is being handled (menu may be open)
  int32_t GroupIndex = 0;

  // The start of a paint: a disabled button turns disabled (and stops
  // dragging); an enabled one that was disabled turns exclusive when down in
  // a group, else up. Then the images and decorations of the paint.
  TPaintStates Paint(bool enabled, bool grayedInactive, bool transparent, bool designing = false);

  // Sets Down: always false without a GroupIndex; a down button of a group
  // is released only with AllowAllUp. Returns true when Down changed; then
  // notifyGroup tells that the other buttons of the group must be released.
  bool SetDown(bool value, bool& notifyGroup);

  // A mouse press (before the drop-down menu). Returns true when the button
  // must be repainted.
  bool MouseDown(bool left, bool enabled);

  // The mouse moved while the button may be dragged. Returns true when the
  // state changed (repaint).
  bool MouseMove(bool inside);

  struct TEndPress {
    bool click = false;        // the press ends in a click
    bool notifyGroup = false;  // release the group's other down button
  };
  // The end of a press (mouse up, or the drop-down menu closing).
  TEndPress EndPress(bool left, bool inside);

  // Another button of the group (same GroupIndex) went down or changed its
  // AllowAllUp. Returns true when this button was released (repaint).
  bool GroupChanged(bool senderDown, bool senderAllowAllUp);
};

}  // namespace setupkit
