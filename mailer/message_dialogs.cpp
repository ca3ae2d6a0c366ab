/*
 * Each dialog forwards to one framework call; InputQuery returns the framework's answer and leaves
 * any edited text in value.
 */
#include "mailer/message_dialogs.h"

#include "framework/ui/msg_dlg.h"

namespace mailer {

bool TMessageDialogs::InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  return fw::InputQuery(caption, prompt, value);
}

void TMessageDialogs::ShowWarning(const std::string& text) {
  fw::MessageDlg(text, fw::TMsgDlgType::mtWarning, {fw::TMsgDlgBtn::mbOK});
}

void TMessageDialogs::ShowError(const std::string& text) {
  fw::MessageDlg(text, fw::TMsgDlgType::mtError, {fw::TMsgDlgBtn::mbOK});
}

}  // namespace mailer
