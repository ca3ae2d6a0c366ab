// A window of our own class that holds other controls: the base of forms,
// panels, group boxes and pages. It paints its background in its colour and
// gives its children's notifications to their objects.
#pragma once

#include "framework/ui/gdi_object.h"
#include "framework/ui/window.h"

namespace fw {

// Colours as the platform names them.
constexpr COLORREF clWhite = RGB(255, 255, 255);
// The face colour of buttons and dialogs (the system's, read when used).
COLORREF ButtonFaceColor();

// How a child takes its place in its parent.
enum class TAlign { alNone, alTop, alClient };

class TWinControl : public TWindow {
 public:
  COLORREF Color() const { return color_; }
  // Sets the background colour and repaints.
  void SetColor(COLORREF color);

  // Width and height of the client area.
  int ClientWidth() const;
  int ClientHeight() const;

 protected:
  TWinControl();
  // Creates the container window (WS_CLIPCHILDREN and WS_EX_CONTROLPARENT are
  // added so that Tab moves through nested controls).
  void CreateContainer(DWORD exStyle, DWORD style, const std::string& text, HWND parent, int left,
                       int top, int width, int height);

  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Paints the container's own decoration after the background.
  virtual void OnPaint(HDC /*dc*/) {}

  HBRUSH BackgroundBrush() const override { return brush_.Get(); }
  COLORREF BackgroundColor() const override { return color_; }

 private:
  COLORREF color_;        // background colour
  TBrushHandle brush_;    // brush of color_
};

// Bounds of a child placed by its alignment within its parent's client area.
RECT AlignedBounds(const TWinControl& parent, TAlign align, int left, int top, int width,
                   int height);

}  // namespace fw
