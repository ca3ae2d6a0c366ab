// A group of radio buttons worked with the keyboard and the mouse: the keys
// go through the framework's message dispatch, as in the programs' loops, so
// that the dialog manager moves the focus between the buttons.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/ui/application.h"
#include "framework/ui/button.h"
#include "framework/ui/form.h"
#include "framework/ui/group_box.h"
#include "framework/ui/radio_button.h"

namespace {

// Three choices in a group box, as on Vamblo's settings page, and a push
// button after them.
class TChoiceForm : public fw::TForm {
 public:
  TChoiceForm()
      : fw::TForm(Args()),
        group({.parent = this, .left = 8, .top = 5, .width = 249, .height = 87, .caption = "Volba", .name = "group"}),
        a({.parent = &group, .left = 8, .top = 16, .caption = "a", .name = "a"}),
        b({.parent = &group, .left = 8, .top = 40, .caption = "b", .name = "b"}),
        c({.parent = &group, .left = 8, .top = 64, .caption = "c", .name = "c"}),
        ok({.parent = this, .left = 264, .top = 8, .caption = "OK", .name = "ok"}) {
    for (fw::TRadioButton* radio : Radios()) {
      radio->onClicked = [this, radio] { clicks.push_back(radio->Name()); };
    }
  }
  static fw::TFormCreateArgs Args() {
    fw::TFormCreateArgs args;
    args.caption = "Volby";
    args.clientWidth = 351;
    args.clientHeight = 120;
    return args;
  }
  std::vector<fw::TRadioButton*> Radios() { return {&a, &b, &c}; }

  fw::TGroupBox group;
  fw::TRadioButton a;
  fw::TRadioButton b;
  fw::TRadioButton c;
  fw::TButton ok;
  std::vector<std::string> clicks;   // the buttons whose click ran, in order
};

class RadioGroup : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { fw::Application().Initialize(); }

  void SetUp() override {
    form_ = std::make_unique<TChoiceForm>();
    form_->Show();
  }

  // A key pressed and released on the focused control, through the loop's
  // dispatch (the dialog manager first).
  static void Key(UINT vk) {
    const UINT scan = MapVirtualKeyW(vk, 0);
    for (const auto& [message, flags] : {std::pair<UINT, LPARAM>{WM_KEYDOWN, 1 | (scan << 16)},
                                         std::pair<UINT, LPARAM>{WM_KEYUP, 1 | (scan << 16) | 0xC0000000u}}) {
      MSG msg{};
      msg.hwnd = GetFocus();
      msg.message = message;
      msg.wParam = vk;
      msg.lParam = flags;
      fw::DispatchUiMessage(msg);
    }
    fw::Application().ProcessMessages();
  }

  // The names of the checked buttons and of the tab stops of the group.
  std::string Checked() {
    std::string names;
    for (fw::TRadioButton* radio : form_->Radios()) {
      if (radio->Checked()) names += radio->Name();
    }
    return names;
  }
  std::string TabStops() {
    std::string names;
    for (fw::TRadioButton* radio : form_->Radios()) {
      if (GetWindowLongW(radio->Handle(), GWL_STYLE) & WS_TABSTOP) names += radio->Name();
    }
    return names;
  }
  std::string Focused() {
    const auto* focused = fw::TWindow::FromHandle(GetFocus());
    return focused ? focused->Name() : "";
  }

  std::unique_ptr<TChoiceForm> form_;
};

// An arrow key that moves the focus to another button of the group checks
// that button and runs its click once; Space and the mouse on the checked
// button change nothing; an arrow that leaves no button of the group checks
// nothing.
TEST_F(RadioGroup, AnArrowKeyChecksTheButtonItReaches) {
  struct Case {
    const char* title;
    const char* checked;     // checked at the start ("" none)
    const char* disabled;    // disabled buttons
    const char* focus;       // the control focused at the start
    std::vector<UINT> keys;
    const char* checkedAfter;
    const char* focusAfter;  // "" when the dialog manager decides
    std::vector<std::string> clicks;
  } cases[] = {
      {"down", "b", "", "b", {VK_DOWN}, "c", "c", {"c"}},
      {"right", "b", "", "b", {VK_RIGHT}, "c", "c", {"c"}},
      {"up", "b", "", "b", {VK_UP}, "a", "a", {"a"}},
      {"left", "b", "", "b", {VK_LEFT}, "a", "a", {"a"}},
      {"up twice", "c", "", "c", {VK_UP, VK_UP}, "a", "a", {"b", "a"}},
      {"down past a disabled button", "a", "b", "a", {VK_DOWN}, "c", "c", {"c"}},
      {"none checked, down from the first", "", "", "a", {VK_DOWN}, "b", "b", {"b"}},
      {"down, then space on the button reached", "b", "", "b", {VK_DOWN, VK_SPACE}, "c", "c", {"c"}},
      {"space on the checked button", "b", "", "b", {VK_SPACE}, "b", "b", {}},
      {"down from the push button", "b", "", "ok", {VK_DOWN}, "b", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    for (fw::TRadioButton* radio : form_->Radios()) {
      radio->SetChecked(radio->Name() == c.checked);
      radio->SetEnabled(std::string(c.disabled).find(radio->Name()) == std::string::npos);
    }
    form_->clicks.clear();
    for (fw::TWindow* control : std::vector<fw::TWindow*>{&form_->a, &form_->b, &form_->c, &form_->ok}) {
      if (control->Name() == c.focus) form_->SetActiveControl(*control);
    }
    ASSERT_EQ(Focused(), c.focus);
    for (UINT key : c.keys) Key(key);
    EXPECT_EQ(Checked(), c.checkedAfter);
    if (*c.focusAfter) {
      EXPECT_EQ(Focused(), c.focusAfter);
    }
    EXPECT_EQ(form_->clicks, c.clicks);
    EXPECT_EQ(TabStops(), c.checkedAfter);   // Tab comes back to the checked button
  }
}

TEST_F(RadioGroup, AMouseClickChecksOnceAndAClickOnTheCheckedButtonRunsNothing) {
  form_->b.SetChecked(true);
  form_->clicks.clear();
  SendMessageW(form_->a.Handle(), BM_CLICK, 0, 0);
  SendMessageW(form_->a.Handle(), BM_CLICK, 0, 0);
  fw::Application().ProcessMessages();
  EXPECT_EQ(Checked(), "a");
  EXPECT_EQ(form_->clicks, (std::vector<std::string>{"a"}));
  EXPECT_EQ(TabStops(), "a");
}

}  // namespace
