// Test helper: a second thread that waits for a top-level window of the
// test's own UI thread, reads it and answers it while the UI thread is
// inside the modal call under test.
#pragma once

#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "framework/ui/form.h"
#include "framework/ui/ui_text.h"

namespace fw::test {

// What the watcher saw of a dialog.
struct TSeenDialog {
  bool found = false;
  std::string caption;                 // 1250
  std::vector<std::string> buttons;    // texts, left to right
  std::string defaultButton;           // text of the BS_DEFPUSHBUTTON one
  std::string focused;                 // text of the focused (or the form's active) control
  std::vector<std::string> statics;    // texts of static-like controls
  std::string edit;                    // text of the first edit
};

inline std::wstring ClassName(HWND wnd) {
  wchar_t name[64] = {};
  GetClassNameW(wnd, name, 64);
  return name;
}

inline BOOL CALLBACK CollectChild(HWND wnd, LPARAM param) {
  reinterpret_cast<std::vector<HWND>*>(param)->push_back(wnd);
  return TRUE;
}

inline std::vector<HWND> Children(HWND top) {
  std::vector<HWND> all;
  EnumChildWindows(top, &CollectChild, reinterpret_cast<LPARAM>(&all));
  return all;
}

struct TFindTop {
  std::wstring caption;
  HWND found = nullptr;
};

inline BOOL CALLBACK FindVisibleTop(HWND wnd, LPARAM param) {
  auto* find = reinterpret_cast<TFindTop*>(param);
  if (!IsWindowVisible(wnd)) return TRUE;
  wchar_t text[256] = {};
  GetWindowTextW(wnd, text, 256);
  if (!find->caption.empty() && find->caption != text) return TRUE;
  find->found = wnd;
  return FALSE;
}

// A visible top-level window of thread, with the caption (any when empty).
inline HWND FindThreadWindow(DWORD thread, const std::string& caption1250) {
  TFindTop find{ToWide(caption1250), nullptr};
  EnumThreadWindows(thread, &FindVisibleTop, reinterpret_cast<LPARAM>(&find));
  return find.found;
}

inline TSeenDialog Inspect(HWND top, DWORD thread) {
  TSeenDialog seen;
  seen.found = true;
  seen.caption = WindowText1250(top);
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  GetGUIThreadInfo(thread, &info);
  // Another test program taking the foreground clears our thread's focus;
  // the form still knows which control has it when the form is active.
  HWND focus = info.hwndFocus;
  if (!focus) {
    if (auto* form = dynamic_cast<TForm*>(TWindow::FromHandle(top))) focus = form->ActiveControl();
  }
  std::vector<std::pair<LONG, std::string>> buttons;
  for (HWND c : Children(top)) {
    const std::wstring cls = ClassName(c);
    const std::string text = WindowText1250(c);
    if (cls == L"Button" || cls == L"BUTTON") {
      RECT r;
      GetWindowRect(c, &r);
      buttons.emplace_back(r.left, text);
      if ((GetWindowLongW(c, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) seen.defaultButton = text;
    } else if (cls == L"Edit" || cls == L"EDIT") {
      if (seen.edit.empty()) seen.edit = text;
    } else if (!text.empty()) {
      seen.statics.push_back(text);
    }
    if (c == focus) seen.focused = text;
  }
  std::sort(buttons.begin(), buttons.end());
  for (auto& b : buttons) seen.buttons.push_back(b.second);
  return seen;
}

// Posts a key press to the focused control of the window's thread.
inline void PressKey(HWND top, DWORD thread, UINT vk) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  GetGUIThreadInfo(thread, &info);
  HWND target = info.hwndFocus && GetAncestor(info.hwndFocus, GA_ROOT) == top ? info.hwndFocus : top;
  PostMessageW(target, WM_KEYDOWN, vk, 1);
  PostMessageW(target, WM_KEYUP, vk, 0xC0000001);
}

// Runs on its own thread: waits up to 10 s for a visible window captioned
// caption of the calling (UI) thread, records it, then calls answer(window).
class TDialogWatcher {
 public:
  TDialogWatcher(std::string caption, std::function<void(HWND, DWORD)> answer)
      : thread_(GetCurrentThreadId()),
        worker_([this, caption = std::move(caption), answer = std::move(answer)] {
          const DWORD start = GetTickCount();
          HWND top = nullptr;
          while (!(top = FindThreadWindow(thread_, caption)) && GetTickCount() - start < 10000) Sleep(10);
          if (!top) return;
          // The focus arrives just after the window shows.
          for (int i = 0; i < 50; ++i) {
            GUITHREADINFO info{};
            info.cbSize = sizeof info;
            if (GetGUIThreadInfo(thread_, &info) && info.hwndFocus && IsChild(top, info.hwndFocus)) break;
            Sleep(10);
          }
          seen_ = Inspect(top, thread_);
          answer(top, thread_);
        }) {}
  ~TDialogWatcher() { Join(); }
  // Waits for the thread and returns what it saw.
  const TSeenDialog& Seen() {
    Join();
    return seen_;
  }

 private:
  void Join() {
    if (worker_.joinable()) worker_.join();
  }
  DWORD thread_;
  TSeenDialog seen_;
  std::thread worker_;
};

}  // namespace fw::test
