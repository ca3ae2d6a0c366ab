// Message dialogs and the input box, shown for real: a watcher thread reads
// each dialog (caption, buttons in order, default, focus) and answers it with
// Enter or Escape while the UI thread waits in the modal call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/ui/application.h"
#include "framework/ui/dialog_watch_test_util.h"
#include "framework/ui/msg_dlg.h"

namespace {

using fw::TMsgDlgBtn;
using fw::TMsgDlgType;
using fw::test::TDialogWatcher;

// Initializes the application once per suite and sets a title with non-ASCII letters, which
// custom-kind dialogs must show as their caption. Each test ends by restoring English, since the
// language is process-wide.
class MsgDlgTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fw::Application().Initialize();
    fw::Application().SetTitle("Zkušební titul");
  }
  void TearDown() override { fw::SetUiLanguage(fw::TUiLanguage::English); }
};

// One message dialog's expectations. The buttons are listed in their expected left-to-right order,
// which differs from the order they are put in the set.
struct TDialogCase {
  TMsgDlgType type;
  fw::TMsgDlgButtons buttons;
  std::vector<std::string> englishButtons;   // expected, left to right
  std::vector<std::string> czechButtons;
  std::string englishCaption;
  std::string czechCaption;
  std::string defaultButton;                 // English text; "" = none
  int enterResult;                           // result of Enter
  int escapeResult;                          // result of Escape (mrNone: Escape does nothing)
};

// The cases cover every kind, sets given out of order and all eleven buttons at once. Two sets
// have no Escape button, and one of them (Abort, Ignore) also has no default.
const std::vector<TDialogCase>& Cases() {
  static const std::vector<TDialogCase> cases = {
      {TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK}, {"OK"}, {"OK"}, "Warning", "Varování", "OK", fw::mrOk, fw::mrOk},
      {TMsgDlgType::mtError, {TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbOK}, {"OK", "Cancel"}, {"OK", "Zrušit"},
       "Error", "Chyba", "OK", fw::mrOk, fw::mrCancel},
      {TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbNo}, {"&No", "OK"}, {"&Ne", "OK"},
       "Information", "Informace", "OK", fw::mrOk, fw::mrNo},
      {TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbNo, TMsgDlgBtn::mbYes}, {"&Yes", "&No"}, {"&Ano", "&Ne"},
       "Confirm", "Dotaz", "&Yes", fw::mrYes, fw::mrNo},
      {TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbYes},
       {"&Yes", "&No", "Cancel"}, {"&Ano", "&Ne", "Zrušit"}, "Confirm", "Dotaz", "&Yes", fw::mrYes, fw::mrCancel},
      {TMsgDlgType::mtCustom, {TMsgDlgBtn::mbIgnore, TMsgDlgBtn::mbRetry, TMsgDlgBtn::mbAbort},
       {"&Abort", "&Retry", "&Ignore"}, {"&Přerušit", "&Opakovat", "&Ignorovat"}, "Zkušební titul",
       "Zkušební titul", "&Retry", fw::mrRetry, fw::mrNone},
      {TMsgDlgType::mtWarning,
       {TMsgDlgBtn::mbHelp, TMsgDlgBtn::mbYesToAll, TMsgDlgBtn::mbNoToAll, TMsgDlgBtn::mbAll, TMsgDlgBtn::mbIgnore,
        TMsgDlgBtn::mbRetry, TMsgDlgBtn::mbAbort, TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbOK, TMsgDlgBtn::mbNo,
        TMsgDlgBtn::mbYes},
       {"&Yes", "&No", "OK", "Cancel", "&Abort", "&Retry", "&Ignore", "&All", "N&o to All", "Yes to &All", "&Help"},
       {"&Ano", "&Ne", "OK", "Zrušit", "&Přerušit", "&Opakovat", "&Ignorovat", "&Vše", "N&e všem", "An&o všem",
        "&Nápověda"},
       "Warning", "Varování", "OK", fw::mrOk, fw::mrCancel},
      {TMsgDlgType::mtError, {TMsgDlgBtn::mbAbort, TMsgDlgBtn::mbIgnore}, {"&Abort", "&Ignore"},
       {"&Přerušit", "&Ignorovat"}, "Error", "Chyba", "", fw::mrAbort, fw::mrNone},
  };
  return cases;
}

// Shows one dialog and answers it with the key; when the key does nothing
// (Escape without an Escape button) the first button is clicked next, so the
// result shows whether the key had an effect.
int ShowAndAnswer(const TDialogCase& c, const std::string& caption, UINT key, fw::test::TSeenDialog* seen) {
  // The watcher finds the dialog by its caption and runs this answer on its own thread while
  // MessageDlg blocks the UI thread.
  TDialogWatcher watcher(caption, [key](HWND top, DWORD thread) {
    fw::test::PressKey(top, thread, key);
    // Gives the key time to take effect before checking whether the dialog is still up.
    Sleep(200);
    if (IsWindow(top) && IsWindowVisible(top)) {
      // A dialog that is still visible means the key did nothing. The first child of class Button
      // is the leftmost, because the buttons are created left to right after the label.
      HWND first = GetWindow(top, GW_CHILD);
      while (first) {
        wchar_t cls[32] = {};
        GetClassNameW(first, cls, 32);
        if (std::wstring(cls) == L"Button") break;
        first = GetWindow(first, GW_HWNDNEXT);
      }
      if (first) PostMessageW(first, BM_CLICK, 0, 0);
    }
  });
  const int result = fw::MessageDlg("Zpráva pro zkoušku: příliš žluťoučký kůň.", c.type, c.buttons);
  *seen = watcher.Seen();
  return result;
}

void CheckEveryCase(fw::TUiLanguage language) {
  {
    fw::SetUiLanguage(language);
    const bool czech = language == fw::TUiLanguage::Czech;
    for (size_t i = 0; i < Cases().size(); ++i) {
      const TDialogCase& c = Cases()[i];
      SCOPED_TRACE("case " + std::to_string(i) + (czech ? " cz" : " en"));
      const std::string caption = czech ? c.czechCaption : c.englishCaption;
      const std::vector<std::string>& texts = czech ? c.czechButtons : c.englishButtons;

      fw::test::TSeenDialog seen;
      const int enter = ShowAndAnswer(c, caption, VK_RETURN, &seen);
      ASSERT_TRUE(seen.found);
      EXPECT_EQ(seen.caption, caption);
      EXPECT_EQ(seen.buttons, texts);
      // With no default button, the case table expects Enter to give the first button's result,
      // mrAbort for the Abort and Ignore case.
      if (c.defaultButton.empty()) {
        EXPECT_EQ(seen.defaultButton, "");
        EXPECT_EQ(seen.focused, texts.front());
      } else {
        // The default is looked up by its English text and compared at the same position in the
        // current language's list, so one field serves both languages.
        const size_t at = std::find(c.englishButtons.begin(), c.englishButtons.end(), c.defaultButton) -
                          c.englishButtons.begin();
        EXPECT_EQ(seen.defaultButton, texts.at(at));
        EXPECT_EQ(seen.focused, texts.at(at));
      }
      // Exactly one static text is expected: the message.
      ASSERT_EQ(seen.statics.size(), 1u);
      EXPECT_EQ(seen.statics[0], "Zpráva pro zkoušku: příliš žluťoučký kůň.");
      EXPECT_EQ(enter, c.enterResult);

      const int escape = ShowAndAnswer(c, caption, VK_ESCAPE, &seen);
      ASSERT_TRUE(seen.found);
      // With no Escape button the key does nothing and the first button answers.
      const int firstResult = fw::ButtonModalResult(fw::PlanMessageDialog(c.buttons).buttons.front());
      // For Abort, Retry, Ignore, Escape does nothing and clicking Abort gives mrAbort.
      EXPECT_EQ(escape, c.escapeResult != fw::mrNone ? c.escapeResult : firstResult);
    }
  }
}

TEST_F(MsgDlgTest, EachKindShowsCaptionButtonsDefaultAndKeysInEnglish) {
  CheckEveryCase(fw::TUiLanguage::English);
}

TEST_F(MsgDlgTest, EachKindShowsCaptionButtonsDefaultAndKeysInCzech) {
  CheckEveryCase(fw::TUiLanguage::Czech);
}

// Posting SC_CLOSE acts like the caption's close box. Yes and No give No's result, OK alone gives
// mrOk, and Abort with Retry, having no Escape result, give mrCancel.
TEST_F(MsgDlgTest, ClosingTheBoxGivesTheEscapeResultOrCancel) {
  struct {
    fw::TMsgDlgButtons buttons;
    int expected;
  } cases[] = {
      {{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, fw::mrNo},
      {{TMsgDlgBtn::mbOK}, fw::mrOk},
      {{TMsgDlgBtn::mbAbort, TMsgDlgBtn::mbRetry}, fw::mrCancel},
  };
  for (const auto& c : cases) {
    TDialogWatcher watcher("Confirm", [](HWND top, DWORD) { PostMessageW(top, WM_SYSCOMMAND, SC_CLOSE, 0); });
    EXPECT_EQ(fw::MessageDlg("Zavřít?", TMsgDlgType::mtConfirmation, c.buttons), c.expected);
  }
}

TEST_F(MsgDlgTest, CarriageReturnsBreakTheMessageIntoLines) {
  TDialogWatcher watcher("Error", [](HWND top, DWORD thread) { fw::test::PressKey(top, thread, VK_RETURN); });
  // A single CR breaks a line, and the doubled CR becomes two CR LF pairs, leaving the third line
  // empty.
  fw::MessageDlg("První řádek:\rdruhý\r\rčtvrtý", TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
  ASSERT_EQ(watcher.Seen().statics.size(), 1u);
  EXPECT_EQ(watcher.Seen().statics[0], "První řádek:\r\ndruhý\r\n\r\nčtvrtý");
}

TEST_F(MsgDlgTest, InputQueryShowsPromptAndPrefilledTextAndReturnsTheEntry) {
  for (const fw::TUiLanguage language : {fw::TUiLanguage::English, fw::TUiLanguage::Czech}) {
    fw::SetUiLanguage(language);
    // Leading spaces and non-ASCII letters check that the value reaches the edit unchanged.
    std::string value = "  stará@adresa";
    {
      TDialogWatcher watcher("E-mail", [](HWND top, DWORD thread) {
        for (HWND c : fw::test::Children(top)) {
          // Replaces the edit's text as a user would, then Enter presses the default OK.
          if (fw::test::ClassName(c) == L"Edit") SetWindowTextW(c, fw::ToWide("nová@adresa.cz").c_str());
        }
        fw::test::PressKey(top, thread, VK_RETURN);
      });
      EXPECT_TRUE(fw::InputQuery("E-mail", "Zadejte e-mailovou adresu příjemce", value));
      const auto& seen = watcher.Seen();
      EXPECT_EQ(seen.edit, "  stará@adresa");
      // The edit has the focus, not a button.
      EXPECT_EQ(seen.focused, "  stará@adresa");
      ASSERT_EQ(seen.statics.size(), 1u);
      EXPECT_EQ(seen.statics[0], "Zadejte e-mailovou adresu příjemce");
      EXPECT_EQ(seen.buttons, (std::vector<std::string>{
                                  "OK", language == fw::TUiLanguage::Czech ? "Zrušit" : "Cancel"}));
      EXPECT_EQ(seen.defaultButton, "OK");
    }
    EXPECT_EQ(value, "nová@adresa.cz");
    {
      // Escape presses Cancel, so InputQuery returns false and value keeps the entry from the
      // previous OK.
      TDialogWatcher watcher("E-mail", [](HWND top, DWORD thread) { fw::test::PressKey(top, thread, VK_ESCAPE); });
      EXPECT_FALSE(fw::InputQuery("E-mail", "Zadejte e-mailovou adresu příjemce", value));
    }
    EXPECT_EQ(value, "nová@adresa.cz");
  }
}

}  // namespace
