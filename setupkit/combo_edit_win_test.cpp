// The combo edit's popup contract, with a small popup window standing in for
// what a descendant would attach: the button opens it under the edit with the
// text as its value and closes it again, Enter takes its value, Escape and a
// lost focus drop it.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/ui/form.h"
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

  // Read-only: no popup at all.
  edit_->SetReadOnly(true);
  edit_->RunButtonAction();
  EXPECT_FALSE(edit_->PopupVisible());
}

}  // namespace
}  // namespace setupkit
