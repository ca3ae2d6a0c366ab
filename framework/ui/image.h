// A picture from a bitmap resource of the program, shown at its own size.
#pragma once

#include <string>

#include "framework/ui/gdi_object.h"
#include "framework/ui/win_control.h"

namespace fw {

struct TImageCreateArgs {
  TWinControl* parent = nullptr;   // REQUIRED
  int left = 0;
  int top = 0;
  std::string bitmapResource;      // name of a BITMAP resource of the .exe
  std::string name;
};

class TImage : public TWindow {
 public:
  bool IsGraphicControl() const override { return true; }
  // Loads the bitmap and sizes the control to it. Throws EOSError when the
  // resource is missing.
  explicit TImage(const TImageCreateArgs& args);
  ~TImage() override;

  // The picture; owned by the image.
  HBITMAP Bitmap() const { return bitmap_.Get(); }
  int PictureWidth() const { return width_; }
  int PictureHeight() const { return height_; }

 private:
  TBitmapHandle bitmap_;   // owned; the static control only shows it
  int width_ = 0;
  int height_ = 0;
};

}  // namespace fw
