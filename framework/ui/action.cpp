/*
 * Wraps a common-controls image list owned through its handle, and implements actions that hold a
 * command's properties and push every change to their linked clients. Each setter stores only a
 * differing value and then calls Changed, which tells each client still linked through
 * ActionChange. The destructor instead tells each client through ActionGone.
 */
#include "framework/ui/action.h"

#include <algorithm>

#include "framework/core/exceptions.h"
#include "framework/ui/gdi_object.h"

namespace fw {

TImageList::TImageList(int width, int height)
    : handle_(ImageList_Create(width, height, ILC_COLOR24 | ILC_MASK, 4, 4)), width_(width), height_(height) {
  // A null handle means creation failed, and the error is taken from GetLastError.
  if (!handle_) RaiseLastOSError(GetLastError());
}

TImageList::~TImageList() { ImageList_Destroy(handle_); }

int TImageList::AddMasked(HBITMAP bitmap, COLORREF maskColor) {
  // The list changes the bitmap it is given: hand it a copy.
  TBitmapHandle copy(static_cast<HBITMAP>(CopyImage(bitmap, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  // If CopyImage fails, the copy is null and the original bitmap is passed instead.
  return ImageList_AddMasked(handle_, copy ? copy.Get() : bitmap, maskColor);
}

TCustomAction::~TCustomAction() {
  // Moving the list out first leaves clients_ empty, so a client that calls RemoveClient from
  // ActionGone does not touch the vector being looped over.
  const std::vector<TActionClient*> clients = std::move(clients_);
  for (TActionClient* client : clients) client->ActionGone(*this);
}

void TCustomAction::Changed() {
  // A client may unlink itself while being told.
  const std::vector<TActionClient*> clients = clients_;
  for (TActionClient* client : clients) {
    // A client unlinked by an earlier one in the same round is skipped; false asks each client to
    // take every property, not only those at their defaults.
    if (std::find(clients_.begin(), clients_.end(), client) != clients_.end()) client->ActionChange(*this, false);
  }
}

void TCustomAction::SetCaption(const std::string& value) {
  // An unchanged value returns early, so setting the same caption twice notifies nobody; every
  // setter below follows the same pattern.
  if (value == caption_) return;
  caption_ = value;
  Changed();
}
void TCustomAction::SetHint(const std::string& value) {
  if (value == hint_) return;
  hint_ = value;
  Changed();
}
void TCustomAction::SetEnabled(bool value) {
  if (value == enabled_) return;
  enabled_ = value;
  Changed();
}
void TCustomAction::SetChecked(bool value) {
  if (value == checked_) return;
  checked_ = value;
  Changed();
}
void TCustomAction::SetVisible(bool value) {
  if (value == visible_) return;
  visible_ = value;
  Changed();
}
void TCustomAction::SetImageIndex(int value) {
  if (value == imageIndex_) return;
  imageIndex_ = value;
  Changed();
}
void TCustomAction::SetImages(TImageList* value) {
  if (value == images_) return;
  images_ = value;
  Changed();
}

bool TCustomAction::Execute() {
  // Visible is not checked, so a hidden but enabled action with a handler still runs.
  if (!enabled_ || !OnExecute) return false;
  OnExecute();
  return true;
}

void TCustomAction::AddClient(TActionClient* client) {
  // Null and already-linked clients are ignored, so each client is told once per change.
  if (client && std::find(clients_.begin(), clients_.end(), client) == clients_.end()) clients_.push_back(client);
}

// std::erase removes every occurrence; removing a client that is not linked does nothing.
void TCustomAction::RemoveClient(TActionClient* client) { std::erase(clients_, client); }

}  // namespace fw
