/*
 * Owns a Win32 pop-up menu and maps its command ids back to click handlers. Popup shows the menu
 * modally and runs the chosen handler after TrackPopupMenu returns. Watchers registered by key are
 * told once, when the menu is destroyed.
 */
#include "framework/ui/popup_menu.h"

#include <algorithm>

#include "framework/core/exceptions.h"
#include "framework/ui/ui_text.h"

namespace fw {

TPopupMenu::TPopupMenu() : handle_(CreatePopupMenu()) {
  if (!handle_) RaiseLastOSError(GetLastError());
}

TPopupMenu::~TPopupMenu() {
  // A watcher may drop its own entry while being told.
  const std::vector<TWatcher> watchers = std::move(watchers_);
  for (const TWatcher& w : watchers) w.onGone();
  DestroyMenu(handle_);
}

int TPopupMenu::AddItem(const std::string& caption, std::function<void()> onClick) {
  // Ids are 1, 2, 3 and so on in append order. Zero stays free because TrackPopupMenu returns 0
  // when the menu closes with nothing chosen, and 0 then matches no item.
  const int id = static_cast<int>(items_.size()) + 1;
  if (!AppendMenuW(handle_, MF_STRING, static_cast<UINT_PTR>(id), ToWide(caption).c_str()))
    RaiseLastOSError(GetLastError());
  items_.push_back({id, std::move(onClick)});
  return id;
}

void TPopupMenu::Popup(int x, int y, HWND owner) {
  if (onPopup) onPopup();
  UINT flags = TPM_TOPALIGN | TPM_RETURNCMD | TPM_LEFTBUTTON;
  switch (Alignment) {
    case TPopupAlignment::paLeft: flags |= TPM_LEFTALIGN; break;
    case TPopupAlignment::paRight: flags |= TPM_RIGHTALIGN; break;
    case TPopupAlignment::paCenter: flags |= TPM_CENTERALIGN; break;
  }
  const int id = TrackPopupMenu(handle_, flags, x, y, 0, owner, nullptr);
  for (const TItem& item : items_) {
    if (item.id == id && item.onClick) {
      item.onClick();
      break;
    }
  }
}

void TPopupMenu::FreeNotification(const void* key, std::function<void()> onGone) {
  // Removing first keeps at most one entry per key, so asking twice still calls onGone once.
  RemoveFreeNotification(key);
  watchers_.push_back({key, std::move(onGone)});
}

void TPopupMenu::RemoveFreeNotification(const void* key) {
  std::erase_if(watchers_, [key](const TWatcher& w) { return w.key == key; });
}

}  // namespace fw
