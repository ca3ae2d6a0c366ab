// Modal message dialogs and the input box, with captions and button texts in
// the process's dialog language (English unless a program sets Czech at
// start: SetUiLanguage).
//
// Rules every message dialog keeps:
// - The kind sets icon and caption: warning, error, information,
//   confirmation; the custom kind has no icon and the application's title as
//   caption.
// - Buttons stand in the fixed order Yes, No, OK, Cancel, Abort, Retry,
//   Ignore, All, No to All, Yes to All, Help, whatever order they are asked in.
// - The default button (focused, pressed by Enter) is OK if present, else
//   Yes, else Retry; with none of those there is no default button and the
//   first button has the focus.
// - Escape gives Cancel if present, else No, else OK; with none of those
//   Escape does nothing. Closing the box gives the Escape result, or mrCancel
//   when there is none.
// - Help does not close the dialog.
// - The dialog is centred on the screen; the text is shown as given (no "&"
//   processing), word-wrapped; CR, LF or CR LF start a new line.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "framework/ui/form.h"

namespace fw {

enum class TUiLanguage { English, Czech };

// The language of message dialog captions and buttons, for the whole process.
void SetUiLanguage(TUiLanguage language);
TUiLanguage UiLanguage();

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// In the order the buttons stand.
enum class TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };

// A set of buttons.
class TMsgDlgButtons {
 public:
  TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons) {
    for (TMsgDlgBtn b : buttons) bits_ |= Bit(b);
  }
  bool Contains(TMsgDlgBtn button) const { return (bits_ & Bit(button)) != 0; }

 private:
  static unsigned Bit(TMsgDlgBtn b) { return 1u << static_cast<unsigned>(b); }
  unsigned bits_ = 0;
};

// The modal result a button gives (mrNone for Help).
int ButtonModalResult(TMsgDlgBtn button);
// The button's text in the current language ("&Yes" / "&Ano", ...).
std::string ButtonCaption(TMsgDlgBtn button);
// The dialog caption of a kind in the current language; for mtCustom the
// application's title.
std::string DialogCaption(TMsgDlgType type);

// The layout decisions, for one set of buttons.
struct TMsgDlgPlan {
  std::vector<TMsgDlgBtn> buttons;   // in display order
  int defaultIndex = -1;             // into buttons; -1: no default button
  int escapeResult = mrNone;         // mrNone: Escape does nothing
};
TMsgDlgPlan PlanMessageDialog(const TMsgDlgButtons& buttons);

// Shows the dialog modally and returns the chosen button's modal result.
// An empty button set shows OK.
int MessageDlg(const std::string& message, TMsgDlgType type, const TMsgDlgButtons& buttons,
               int helpContext = 0);

// The input box: caption, prompt and an edit prefilled with value, OK and
// Cancel. Returns true and sets value to the edit's text on OK; returns false
// and leaves value unchanged on Cancel, Escape or closing.
bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value);
// As InputQuery; returns the entered text, or defaultValue when cancelled.
std::string InputBox(const std::string& caption, const std::string& prompt,
                     const std::string& defaultValue);

}  // namespace fw
