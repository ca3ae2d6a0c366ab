// The combo edit's popup contract, with a small popup window standing in for
// what a descendant would attach: the button opens it under the edit with the
// text as its value and closes it again, Enter takes its value, Escape and a
// lost focus drop it.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/ui/form.h"
#include "framework/ui/gdi_object.h"
#include "setupkit/combo_edit.h"

namespace setupkit {
namespace {

class TPopupWindow : public fw::TWindow {
 public:
  TPopupWindow() { CreateOwnWindowOfClass(L"TestPopup", WS_EX_TOOLWINDOW, WS_POPUP | WS_BORDER, "", nullptr, 0, 0, 150, 80); }
  std::string value;   // what the popup holds
};

class TPopupEdit : public TCustomComboEdit {
 public:
  TPopupEdit(fw::TWinControl& parent, TPopupWindow& popup)
      : TCustomComboEdit(TComboEditCreateArgs{&parent, 300, 40, 121, 21, "alfa", "edtPopup"}, 0), popup_(popup) {
    SetPopup(&popup);
  }
  using TCustomComboEdit::ClosePopup;

 protected:
  void PassValueToPopup(const std::string& value) override { popup_.value = value; }
  std::string FetchPopupValue() override { return popup_.value; }

 private:
  TPopupWindow& popup_;
};

class ComboEditPopup : public ::testing::Test {
 protected:
  void SetUp() override {
    fw::TFormCreateArgs f;
    f.caption = "Rozbalení";
    f.clientWidth = 500;
    f.clientHeight = 120;
    form_ = std::make_unique<fw::TForm>(f);
    popup_ = std::make_unique<TPopupWindow>();
    edit_ = std::make_unique<TPopupEdit>(*form_, *popup_);
    edit_->onChange = [this] { ++changes_; };
  }
  bool ReadOnlyWindow() const { return (GetWindowLongW(edit_->Handle(), GWL_STYLE) & ES_READONLY) != 0; }
  bool PopupShown() const { return IsWindowVisible(popup_->Handle()) != FALSE; }

  std::unique_ptr<fw::TForm> form_;
  std::unique_ptr<TPopupWindow> popup_;
  std::unique_ptr<TPopupEdit> edit_;
  int changes_ = 0;
};

TEST_F(ComboEditPopup, ButtonOpensUnderTheEditAndClosesAccepting) {
  edit_->RunButtonAction();
  ASSERT_TRUE(edit_->PopupVisible());
  EXPECT_TRUE(PopupShown());
  EXPECT_EQ(popup_->value, "alfa");
  EXPECT_TRUE(ReadOnlyWindow());   // locked while shown
  RECT e{}, p{};
  GetWindowRect(edit_->Handle(), &e);
  GetWindowRect(popup_->Handle(), &p);
  EXPECT_EQ(p.top, e.bottom);
  EXPECT_EQ(p.right, e.right);      // right edges aligned

  popup_->value = "beta";
  edit_->RunButtonAction();
  EXPECT_FALSE(edit_->PopupVisible());
  EXPECT_FALSE(PopupShown());
  EXPECT_FALSE(ReadOnlyWindow());
  EXPECT_EQ(edit_->Text(), "beta");
  EXPECT_EQ(changes_, 1);
}

TEST_F(ComboEditPopup, EnterTakesTheValueEscapeDropsIt) {
  edit_->RunButtonAction();
  popup_->value = "gama";
  SendMessageW(edit_->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_FALSE(edit_->PopupVisible());
  EXPECT_EQ(edit_->Text(), "alfa");

  edit_->RunButtonAction();
  popup_->value = "gama";
  SendMessageW(edit_->Handle(), WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_FALSE(edit_->PopupVisible());
  EXPECT_EQ(edit_->Text(), "gama");

  // A press on the button while the popup is shown closes it accepting, and
  // the click that press ends does not open it again.
  edit_->RunButtonAction();
  popup_->value = "delta";
  SendMessageW(edit_->Button().Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageW(edit_->Button().Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_FALSE(edit_->PopupVisible());
  EXPECT_EQ(edit_->Text(), "delta");

  // Another control taking the mouse drops the popup's value.
  edit_->RunButtonAction();
  popup_->value = "epsilon";
  SendMessageW(edit_->Handle(), WM_CANCELMODE, 0, 0);
  EXPECT_FALSE(edit_->PopupVisible());
  EXPECT_FALSE(PopupShown());
  EXPECT_EQ(edit_->Text(), "delta");

  // Read-only: no popup at all.
  edit_->SetReadOnly(true);
  edit_->RunButtonAction();
  EXPECT_FALSE(edit_->PopupVisible());
}

// A combo edit with no popup on a form of its own.
class ComboEditPlain : public ::testing::Test {
 protected:
  class TPlainEdit : public TCustomComboEdit {
   public:
    explicit TPlainEdit(fw::TWinControl& parent)
        : TCustomComboEdit(TComboEditCreateArgs{&parent, 10, 10, 150, 24, "", "edtPlain"}, 0) {}
  };
  static fw::TFormCreateArgs FormArgs() {
    fw::TFormCreateArgs f;
    f.caption = "Prostá";
    return f;
  }
  fw::TForm form{FormArgs()};
  TPlainEdit edit{form};
};

// The button host at the right edge for each border: (left, top, width,
// height) in the edit's client area, from the window's outer size W x H.
TEST_F(ComboEditPlain, TheButtonSitsAtTheRightEdgeForEachBorder) {
  const int W = 150, H = 24, w = edit.ButtonWidth();
  const struct {
    const char* what;
    TBorderStyle border;
    bool ctl3D;
    RECT expected;   // left, top, right, bottom
  } cases[] = {
      {"3-D, single", TBorderStyle::bsSingle, true, {W - w - 4, 0, W - 4, H - 4}},
      {"flat, single", TBorderStyle::bsSingle, false, {W - w - 2, 2, W - 2, H - 2}},
      {"no border", TBorderStyle::bsNone, true, {W - w, 0, W, H}},
      {"flat, no border", TBorderStyle::bsNone, false, {W - w, 0, W, H}},
  };
  for (const auto& c : cases) {
    edit.SetBorderStyle(c.border);
    edit.SetCtl3D(c.ctl3D);
    edit.SetBounds(10, 10, W, H);
    RECT host{};
    GetWindowRect(edit.ButtonHostHandle(), &host);
    MapWindowPoints(HWND_DESKTOP, edit.Handle(), reinterpret_cast<POINT*>(&host), 2);
    EXPECT_EQ(host.left, c.expected.left) << c.what;
    EXPECT_EQ(host.top, c.expected.top) << c.what;
    EXPECT_EQ(host.right, c.expected.right) << c.what;
    EXPECT_EQ(host.bottom, c.expected.bottom) << c.what;
    RECT client{};
    GetClientRect(edit.Handle(), &client);
    EXPECT_EQ(host.right, client.right) << c.what;   // flush with the right edge
  }
}

// The caret is one text line high, as the shorter of the system font and
// the edit's own, and a pixel wide, two with a bold font.
TEST_F(ComboEditPlain, TheCaretIsOneTextLineHigh) {
  fw::TFontHandle big(CreateFontW(-40, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma"));
  TEXTMETRICW system{};
  {
    fw::TWindowDC screen(nullptr);
    fw::TSelectedObject font(screen.Get(), GetStockObject(SYSTEM_FONT));
    GetTextMetricsW(screen.Get(), &system);
  }
  const int lineHeight = edit.MinimumHeight() - 4 * GetSystemMetrics(SM_CYBORDER) - 1;
  form.Show();
  for (bool bold : {false, true}) {
    if (bold) SendMessageW(edit.Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(big.Get()), FALSE);
    ::SetFocus(form.Handle());
    edit.SetFocus();
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetGUIThreadInfo(GetCurrentThreadId(), &info));
    EXPECT_EQ(info.hwndCaret, edit.Handle());
    // The system font is the shorter of the two for the big one.
    EXPECT_EQ(info.rcCaret.bottom - info.rcCaret.top, bold ? system.tmHeight : lineHeight) << "bold " << bold;
    EXPECT_EQ(info.rcCaret.right - info.rcCaret.left, bold ? 2 : 1) << "bold " << bold;
  }
}

// The edit's background as it paints itself, in each state that refuses
// typing: the window colour throughout, as for an edit that takes it.
TEST_F(ComboEditPlain, EveryStateKeepsTheEditsColour) {
  const auto background = [&] {
    RECT client{};
    GetClientRect(edit.Handle(), &client);
    fw::TWindowDC screen(edit.Handle());
    fw::TMemoryDC memory(screen.Get());
    fw::TBitmapHandle canvas(CreateCompatibleBitmap(screen.Get(), client.right, client.bottom));
    fw::TSelectedObject selected(memory.Get(), canvas.Get());
    SendMessageW(edit.Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory.Get()), PRF_CLIENT | PRF_ERASEBKGND);
    return GetPixel(memory.Get(), 3, client.bottom / 2);
  };
  const COLORREF window = GetSysColor(COLOR_WINDOW);
  ASSERT_NE(window, GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(background(), window);
  edit.SetReadOnly(true);
  EXPECT_EQ(background(), window) << "read-only";
  edit.SetReadOnly(false);
  edit.SetDirectInput(false);
  EXPECT_EQ(background(), window) << "without direct input";
  edit.SetDirectInput(true);
  edit.SetEnabled(false);
  EXPECT_EQ(background(), window) << "disabled";

  // A colour of its own, in every state alike.
  const COLORREF cream = RGB(255, 250, 200);
  edit.SetColor(cream);
  EXPECT_EQ(background(), cream) << "disabled, own colour";
  edit.SetEnabled(true);
  EXPECT_EQ(background(), cream) << "own colour";
  edit.SetReadOnly(true);
  EXPECT_EQ(background(), cream) << "read-only, own colour";
}

// The button's hint shows as the edit's ShowHint says.
TEST_F(ComboEditPopup, ButtonHintFollowsTheEdit) {
  edit_->SetButtonHint("Vybrat");
  EXPECT_EQ(edit_->Button().Hint(), "Vybrat");
  EXPECT_TRUE(edit_->Button().ParentShowHint());
  EXPECT_FALSE(edit_->Button().ShowHint());
  edit_->SetShowHint(true);
  EXPECT_TRUE(edit_->Button().ShowHint());
}

}  // namespace
}  // namespace setupkit
