// The send step's dialogs, with Vamblo's message loops guarded while a mail
// client's library is loaded (Windows only). The fence around a client
// (mailbridge/client_fence.h) cannot see every route from those loops back
// into the client's code: a procedure the client chained to one of Vamblo's
// windows through the common controls leaves that window's procedure
// theirs. Dispatched under the guard around calls into the library
// (mailbridge/client_call_guard.h), a fault there is handled as one inside
// a call.
#pragma once

#include <windows.h>

#include <string>

#include "mailer/send_step.h"

namespace mailer {

// While it exists, and a client library is loaded, every loop's dispatch
// runs under the guard. A fault caught there takes the system's default
// procedure in place of the message's window's, so that nothing more of the
// client's code runs through it (the program ends after the send step
// anyway); when no error box of the send step is up, one shows the fault as
// a failed hand-over shows it, and the program ends once it is answered.
// One at a time, on the program's thread.
class TClientLoopGuard : public TSendDialogs {
 public:
  // REQUIRES: dialogs outlives the object.
  explicit TClientLoopGuard(TSendDialogs& dialogs);
  ~TClientLoopGuard() override;
  TClientLoopGuard(const TClientLoopGuard&) = delete;
  TClientLoopGuard& operator=(const TClientLoopGuard&) = delete;

  bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override;
  void ShowWarning(const std::string& text) override;
  void ShowError(const std::string& text) override;

 private:
  static void Dispatch(MSG& msg, void (*dispatch)(MSG& msg));
  void Faulted(HWND window, const std::string& message);

  TSendDialogs& dialogs_;
  bool errorBoxUp_ = false;
};

}  // namespace mailer
