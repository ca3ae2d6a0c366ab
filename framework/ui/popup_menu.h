// A pop-up menu: items with a caption and a click handler, shown at a screen
// point with its left edge, right edge or centre there. Controls that keep a
// menu ask to be told when it goes, so that they never hold a dead one.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace fw {

class TWindow;

enum class TPopupAlignment { paLeft, paRight, paCenter };

class TPopupMenu {
 public:
  TPopupMenu();
  TPopupMenu(const TPopupMenu&) = delete;
  TPopupMenu& operator=(const TPopupMenu&) = delete;
  // Tells every control that asked (RemoveNotification) that the menu goes.
  ~TPopupMenu();

  // Appends an item (caption 1250, "&" marks the access key); returns its
  // command id.
  int AddItem(const std::string& caption, std::function<void()> onClick);
  HMENU Handle() const { return handle_; }

  // Where the menu stands relative to the point it is shown at.
  TPopupAlignment Alignment = TPopupAlignment::paLeft;
  // False: a control's press does not open it (only a caller that forces it).
  bool AutoPopup = true;
  // The control that showed the menu last; set by that control.
  TWindow* PopupComponent = nullptr;
  // Runs just before the menu shows.
  std::function<void()> onPopup;

  // Shows the menu at the screen point for `owner` and returns when it is
  // closed; the chosen item's handler runs before it returns.
  void Popup(int x, int y, HWND owner);

  // `onGone` runs when the menu is destroyed; `key` names the asker for
  // RemoveFreeNotification.
  void FreeNotification(const void* key, std::function<void()> onGone);
  void RemoveFreeNotification(const void* key);

 private:
  struct TItem {
    int id;
    std::function<void()> onClick;
  };
  struct TWatcher {
    const void* key;
    std::function<void()> onGone;
  };
  HMENU handle_;                    // owned
  std::vector<TItem> items_;
  std::vector<TWatcher> watchers_;  // told when the menu goes
};

}  // namespace fw
