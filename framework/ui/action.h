// Actions: one command of the program (its caption, hint, enabled and
// checked state, image and what it does) shown by any number of controls.
// A control linked to an action takes these from it and follows its changes;
// clicking the control executes the action.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

namespace fw {

// An image list of one image size, with masks. Not copyable.
class TImageList {
 public:
  // An empty list of width x height images. Throws EOSError when Windows
  // refuses.
  TImageList(int width, int height);
  TImageList(const TImageList&) = delete;
  TImageList& operator=(const TImageList&) = delete;
  ~TImageList();

  HIMAGELIST Handle() const { return handle_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int Count() const { return ImageList_GetImageCount(handle_); }
  // Appends the bitmap (width x height) with the pixels of maskColor
  // transparent; returns its index. The bitmap is not kept.
  int AddMasked(HBITMAP bitmap, COLORREF maskColor);

 private:
  HIMAGELIST handle_;  // owned
  int width_;
  int height_;
};

class TCustomAction;

// A control that shows an action.
class TActionClient {
 public:
  // The action changed (or was just linked): take its properties.
  // checkDefaults: take only those still at their defaults.
  virtual void ActionChange(TCustomAction& sender, bool checkDefaults) = 0;
  // The action is being destroyed: forget it.
  virtual void ActionGone(TCustomAction& sender) = 0;

 protected:
  ~TActionClient() = default;
};

class TCustomAction {
 public:
  TCustomAction() = default;
  TCustomAction(const TCustomAction&) = delete;
  TCustomAction& operator=(const TCustomAction&) = delete;
  // Tells every linked control that it goes.
  ~TCustomAction();

  // Each setter tells the linked controls when the value changes.
  const std::string& Caption() const { return caption_; }   // 1250; "&" marks the access key
  void SetCaption(const std::string& value);
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& value);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  bool Checked() const { return checked_; }
  void SetChecked(bool value);
  bool Visible() const { return visible_; }
  void SetVisible(bool value);
  // Index into Images(); -1 for none.
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int value);
  // The images of the action's list (not owned), or nullptr.
  TImageList* Images() const { return images_; }
  void SetImages(TImageList* value);

  // What the action does.
  std::function<void()> OnExecute;
  // Runs OnExecute when the action is enabled and has one; true when it ran.
  bool Execute();

  // Links and unlinks a control; a linked control is told of every change.
  void AddClient(TActionClient* client);
  void RemoveClient(TActionClient* client);

 private:
  void Changed();

  std::string caption_;
  std::string hint_;
  bool enabled_ = true;
  bool checked_ = false;
  bool visible_ = true;
  int imageIndex_ = -1;
  TImageList* images_ = nullptr;          // not owned
  std::vector<TActionClient*> clients_;   // linked controls, not owned
};

}  // namespace fw
