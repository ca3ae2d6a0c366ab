// The speed button driven by mouse messages as Windows delivers them: clicks,
// groups of buttons on one parent, the repeat timer and the drop-down menu.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/ui/application.h"
#include "framework/ui/form.h"
#include "framework/ui/popup_menu.h"
#include "setupkit/sk_speed_button.h"

namespace setupkit {
namespace {

class SpeedButtonMouse : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static bool initialized = false;
    if (!initialized) fw::Application().Initialize();
    initialized = true;
  }
  void SetUp() override {
    fw::TFormCreateArgs f;
    f.caption = "Rychlá tlačítka";
    f.clientWidth = 200;
    f.clientHeight = 100;
    // Away from the centre, where other tests' forms open: the repeat test
    // moves the shared pointer over its button.
    f.left = 700;
    f.top = 560;
    form_ = std::make_unique<fw::TForm>(f);
    a_ = Make(10);
    b_ = Make(40);
    form_->Show();
  }
  std::unique_ptr<TSkSpeedButton> Make(int left) {
    auto button = std::make_unique<TSkSpeedButton>(TSkSpeedButtonCreateArgs{form_->Handle(), left, 10, 25, 25, "", ""});
    TSkSpeedButton* self = button.get();
    button->onClick = [this, self] { clicks_.push_back(self); };
    return button;
  }
  static void Press(TSkSpeedButton& b, int x, int y) {
    SendMessageW(b.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  }
  static void Release(TSkSpeedButton& b, int x, int y) {
    SendMessageW(b.Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(b.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }
  static void ClickAt(TSkSpeedButton& b, int x, int y) {
    Press(b, 5, 5);
    Release(b, x, y);
  }

  std::unique_ptr<fw::TForm> form_;
  std::unique_ptr<TSkSpeedButton> a_, b_;
  std::vector<TSkSpeedButton*> clicks_;
};

TEST_F(SpeedButtonMouse, ClicksOnReleaseInside) {
  std::vector<std::string> events;
  a_->onMouseDown = [&](TMouseButton b, int x, int y) {
    events.push_back("down " + std::to_string(static_cast<int>(b)) + " " + std::to_string(x) + "," + std::to_string(y));
  };
  a_->onMouseUp = [&](TMouseButton b, int x, int y) {
    events.push_back("up " + std::to_string(static_cast<int>(b)) + " " + std::to_string(x) + "," + std::to_string(y));
  };
  Press(*a_, 5, 5);
  EXPECT_EQ(events, (std::vector<std::string>{"down 0 5,5"}));
  EXPECT_EQ(a_->State(), bsDown);
  Release(*a_, 12, 25);   // the row below the bottom edge still counts
  EXPECT_EQ(events.back(), "up 0 12,25");
  a_->onMouseDown = nullptr;
  a_->onMouseUp = nullptr;
  ClickAt(*a_, 40, 5);    // released outside: no click
  EXPECT_EQ(clicks_, (std::vector<TSkSpeedButton*>{a_.get()}));
  EXPECT_EQ(a_->State(), bsUp);

  a_->SetEnabled(false);
  ClickAt(*a_, 5, 5);
  SendMessageW(a_->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(clicks_.size(), 1u);
}

// Alt and the underlined letter of the caption, as the form's message loop
// hands them on.
TEST_F(SpeedButtonMouse, AccessKeyClicksOnce) {
  a_->SetText("&Klik");
  b_->SetText("Jiné");
  auto altKey = [this](wchar_t c) {
    MSG msg{};
    msg.hwnd = form_->Handle();
    msg.message = WM_SYSCHAR;
    msg.wParam = static_cast<WPARAM>(c);
    msg.lParam = 1 | (1 << 29);
    fw::DispatchUiMessage(msg);
  };
  altKey(L'k');
  EXPECT_EQ(clicks_, (std::vector<TSkSpeedButton*>{a_.get()}));
  EXPECT_EQ(a_->State(), bsUp);
  EXPECT_NE(GetFocus(), a_->Handle());   // the button takes no focus
  altKey(L'J');                          // not underlined
  EXPECT_EQ(clicks_.size(), 1u);

  // Grouped: the key clicks without putting the button down.
  a_->SetGroupIndex(1);
  altKey(L'K');
  EXPECT_EQ(clicks_.size(), 2u);
  EXPECT_FALSE(a_->Down());

  a_->SetEnabled(false);
  altKey(L'k');
  EXPECT_EQ(clicks_.size(), 2u);
}

BOOL CALLBACK FindVisibleTip(HWND wnd, LPARAM found) {
  wchar_t name[64] = {};
  GetClassNameW(wnd, name, 64);
  if (lstrcmpiW(name, TOOLTIPS_CLASSW) != 0 || !IsWindowVisible(wnd)) return TRUE;
  *reinterpret_cast<HWND*>(found) = wnd;
  return FALSE;
}

// The visible tip of the thread's windows, or nullptr.
HWND VisibleTip() {
  HWND tip = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindVisibleTip, reinterpret_cast<LPARAM>(&tip));
  return tip;
}

// Rests the pointer on the button and runs the messages until a tip shows
// or the time is up; returns the tip's text, "" when none showed.
std::wstring HintShownOver(TSkSpeedButton& b, DWORD waitMs) {
  POINT centre{12, 12};
  ClientToScreen(b.Handle(), &centre);
  SetCursorPos(centre.x, centre.y);
  const DWORD start = GetTickCount();
  bool moved = false;
  while (GetTickCount() - start < waitMs) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) fw::DispatchUiMessage(msg);
    if (!moved) {
      // The pointer is there now as far as the button knows.
      SendMessageW(b.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(12, 12));
      moved = true;
    }
    if (HWND tip = VisibleTip()) {
      wchar_t text[128] = {};
      GetWindowTextW(tip, text, 128);
      ShowWindow(tip, SW_HIDE);
      return text;
    }
    Sleep(10);
  }
  return L"";
}

TEST_F(SpeedButtonMouse, HintShowsItsShortPartWhileShowHint) {
  EXPECT_TRUE(a_->ShowHint());
  EXPECT_FALSE(a_->ParentShowHint());
  a_->SetHint("Uložit|Uloží všechny změny");
  EXPECT_EQ(HintShownOver(*a_, 4000), L"Uložit");

  b_->SetHint("Jiné");
  b_->SetShowHint(false);
  EXPECT_EQ(HintShownOver(*b_, 1500), L"");

  // Following the form, which shows no hints until told to.
  b_->SetParentShowHint(true);
  EXPECT_FALSE(b_->ShowHint());
  form_->SetShowHint(true);
  EXPECT_TRUE(b_->ShowHint());
}

TEST_F(SpeedButtonMouse, OneButtonOfAGroupStaysDown) {
  a_->SetGroupIndex(1);
  b_->SetGroupIndex(1);
  ClickAt(*a_, 5, 5);
  EXPECT_TRUE(a_->Down());
  EXPECT_EQ(a_->State(), bsExclusive);
  ClickAt(*a_, 5, 5);   // the down button cannot release itself
  EXPECT_TRUE(a_->Down());
  ClickAt(*b_, 5, 5);
  EXPECT_TRUE(b_->Down());
  EXPECT_FALSE(a_->Down());
  EXPECT_EQ(a_->State(), bsUp);
  EXPECT_EQ(clicks_.size(), 3u);

  // AllowAllUp reaches the whole group.
  b_->SetAllowAllUp(true);
  EXPECT_TRUE(a_->AllowAllUp());
  ClickAt(*b_, 5, 5);
  EXPECT_FALSE(b_->Down());
}

TEST_F(SpeedButtonMouse, HeldButtonRepeatsItsClicks) {
  a_->SetAllowTimer(true);
  a_->InitPause = 300;
  a_->RepeatInterval = 100;
  std::vector<DWORD> at;
  a_->onClick = [&] { at.push_back(GetTickCount()); };
  // The pointer over the button, as when a user holds it down there.
  POINT centre{12, 12};
  ClientToScreen(a_->Handle(), &centre);
  SetCursorPos(centre.x, centre.y);
  const DWORD start = GetTickCount();
  Press(*a_, 5, 5);
  ASSERT_EQ(GetCapture(), a_->Handle());
  while (at.size() < 3 && GetTickCount() - start < 5000) {
    MSG msg;
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      DispatchMessageW(&msg);
    } else {
      Sleep(5);
    }
  }
  Release(*a_, 50, 50);   // outside: the release itself clicks nothing
  ASSERT_EQ(at.size(), 3u);
  EXPECT_GE(at[0] - start, 250u);           // the first after the pause
  EXPECT_LT(at[1] - at[0], at[0] - start);  // then at the shorter interval
}

BOOL CALLBACK FindVisibleMenu(HWND wnd, LPARAM found) {
  wchar_t name[16] = {};
  GetClassNameW(wnd, name, 16);
  if (lstrcmpW(name, L"#32768") != 0 || !IsWindowVisible(wnd)) return TRUE;
  *reinterpret_cast<HWND*>(found) = wnd;
  return FALSE;
}

// Presses the button with the left mouse button; the menu that opens is
// measured and closed by a second thread with the given keys. Returns the
// menu's screen rectangle, empty when none opened.
RECT PressAndCloseMenu(TSkSpeedButton& b, std::vector<WPARAM> keys) {
  RECT shown{};
  std::atomic<bool> pressed{true};
  const DWORD thread = GetCurrentThreadId();
  std::thread closer([&] {
    for (int i = 0; i < 300 && pressed; ++i) {
      // Only this thread's menu: other tests may show theirs meanwhile.
      HWND popup = nullptr;
      EnumThreadWindows(thread, FindVisibleMenu, reinterpret_cast<LPARAM>(&popup));
      if (popup) {
        GetWindowRect(popup, &shown);
        // The menu's loop reads the thread's keys.
        for (WPARAM key : keys) PostThreadMessageW(thread, WM_KEYDOWN, key, 0);
        return;
      }
      Sleep(10);
    }
  });
  SendMessageW(b.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));   // returns when the menu is closed
  pressed = false;
  closer.join();
  SendMessageW(b.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  return shown;
}

TEST_F(SpeedButtonMouse, DropDownMenuOpensBelowAndClicksNothing) {
  auto menu = std::make_unique<fw::TPopupMenu>();
  int chosen = 0;
  menu->AddItem("Položka", [&] { ++chosen; });
  a_->SetDropDownMenu(menu.get());
  const RECT shown = PressAndCloseMenu(*a_, {VK_ESCAPE});
  POINT corner{-1, 25};
  ClientToScreen(a_->Handle(), &corner);
  EXPECT_EQ(shown.left, corner.x);
  EXPECT_EQ(shown.top, corner.y);
  EXPECT_TRUE(clicks_.empty());
  EXPECT_EQ(a_->State(), bsUp);
  EXPECT_EQ(menu->PopupComponent, a_.get());
  EXPECT_EQ(chosen, 0);

  // An item chosen from the menu runs; the button still clicks nothing.
  PressAndCloseMenu(*a_, {VK_DOWN, VK_RETURN});
  EXPECT_EQ(chosen, 1);
  EXPECT_TRUE(clicks_.empty());

  // A menu that does not pop up by itself leaves the press a plain click.
  menu->AutoPopup = false;
  const RECT none = PressAndCloseMenu(*a_, {VK_ESCAPE});
  EXPECT_EQ(none.right, 0);
  EXPECT_EQ(clicks_, (std::vector<TSkSpeedButton*>{a_.get()}));

  // A menu that goes is forgotten.
  menu.reset();
  EXPECT_EQ(a_->DropDownMenu(), nullptr);
}

TEST_F(SpeedButtonMouse, DropDownMenuStandsByItsAlignment) {
  fw::TPopupMenu menu;
  menu.AddItem("Dlouhá položka nabídky", nullptr);
  b_->SetDropDownMenu(&menu);
  struct Case {
    TSkDropDownMenuPos position;
    fw::TPopupAlignment alignment;
    POINT point;         // client point of the button
    int edge;            // 0: the menu's left edge there, 1: its right edge, 2: its centre
  };
  using P = TSkDropDownMenuPos;
  using A = fw::TPopupAlignment;
  const Case cases[] = {
      {P::dmpBottom, A::paLeft, {-1, 25}, 0},   {P::dmpBottom, A::paRight, {26, 25}, 1},
      {P::dmpBottom, A::paCenter, {12, 25}, 2}, {P::dmpRight, A::paLeft, {25, -1}, 0},
      {P::dmpRight, A::paRight, {-1, -1}, 1},   {P::dmpRight, A::paCenter, {12, 25}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.position) << "/" << static_cast<int>(c.alignment));
    b_->MenuPosition = c.position;
    menu.Alignment = c.alignment;
    const RECT shown = PressAndCloseMenu(*b_, {VK_ESCAPE});
    ASSERT_GT(shown.right, shown.left);
    POINT at = c.point;
    ClientToScreen(b_->Handle(), &at);
    EXPECT_EQ(shown.top, at.y);
    const int x = c.edge == 0 ? shown.left : c.edge == 1 ? shown.right : (shown.left + shown.right) / 2;
    EXPECT_NEAR(x, at.x, c.edge == 2 ? 1 : 0);
  }
  EXPECT_TRUE(clicks_.empty());
}

}  // namespace
}  // namespace setupkit
