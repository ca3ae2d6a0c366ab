/*
 * Loads a bitmap resource of the executable and reads its size, then creates a child static
 * control of exactly that size to show it; the image keeps the bitmap and the control only
 * receives its handle.
 */
#include "framework/ui/image.h"

#include "framework/core/exceptions.h"
#include "framework/ui/ui_text.h"

namespace fw {

TImage::TImage(const TImageCreateArgs& args) {
  const std::wstring resource = ToWide(args.bitmapResource);
  bitmap_.Reset(static_cast<HBITMAP>(
      LoadImageW(GetModuleHandleW(nullptr), resource.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  if (!bitmap_) RaiseLastOSError(GetLastError());
  BITMAP info{};
  GetObjectW(bitmap_.Get(), sizeof info, &info);
  width_ = info.bmWidth;
  height_ = info.bmHeight;
  SetName(args.name);
  CreateSystemWindow(L"STATIC", 0, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SS_BITMAP, "",
                     args.parent->Handle(), args.left, args.top, width_, height_);
  SendMessageW(Handle(), STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap_.Get()));
  PlaceAsGraphicControl();
}

TImage::~TImage() {
  // Detaches the bitmap first, because the owned handle is released when bitmap_ is destroyed
  // after this body runs.
  if (Handle()) SendMessageW(Handle(), STM_SETIMAGE, IMAGE_BITMAP, 0);
}

}  // namespace fw
