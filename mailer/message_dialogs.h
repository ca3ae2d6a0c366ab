// The send step's dialogs on the framework's input box and message boxes
// (Windows only).
#pragma once

#include "mailer/send_step.h"

namespace mailer {

class TMessageDialogs : public TSendDialogs {
 public:
  bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override;
  // A warning box with one OK button.
  void ShowWarning(const std::string& text) override;
  // An error box with one OK button.
  void ShowError(const std::string& text) override;
};

}  // namespace mailer
