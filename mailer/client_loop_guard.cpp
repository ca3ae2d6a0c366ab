#include "mailer/client_loop_guard.h"

#include <exception>

#include "framework/ui/application.h"
#include "mailbridge/client_call_guard.h"
#include "mailbridge/client_fence.h"

namespace mailer {
namespace {

TClientLoopGuard* activeGuard = nullptr;

}  // namespace

TClientLoopGuard::TClientLoopGuard(TSendDialogs& dialogs) : dialogs_(dialogs) {
  activeGuard = this;
  fw::SetDispatchGuard(Dispatch);
}

TClientLoopGuard::~TClientLoopGuard() {
  fw::SetDispatchGuard(nullptr);
  activeGuard = nullptr;
}

bool TClientLoopGuard::InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  return dialogs_.InputQuery(caption, prompt, value);
}

void TClientLoopGuard::ShowWarning(const std::string& text) { dialogs_.ShowWarning(text); }

void TClientLoopGuard::ShowError(const std::string& text) {
  struct Up {
    bool& up;
    bool was = up;
    ~Up() { up = was; }
  } up{errorBoxUp_};
  errorBoxUp_ = true;
  dialogs_.ShowError(text);
}

void TClientLoopGuard::Dispatch(MSG& msg, void (*dispatch)(MSG& msg)) {
  // No library, no code of a client's to guard against.
  if (!mailbridge::TClientFence::AnyOnThisThread()) {
    dispatch(msg);
    return;
  }
  const HWND window = msg.hwnd;
  std::string fault;
  try {
    // The framework's procedures let no exception out.
    mailbridge::GuardedClientCall([&] {
      dispatch(msg);
      return 0;
    });
    return;
  } catch (const mailbridge::EExternal& e) {
    fault = e.what();
  }
  activeGuard->Faulted(window, fault);
}

void TClientLoopGuard::Faulted(HWND window, const std::string& message) {
  // The window's procedure chain holds the client's code, unseen: the
  // system's default procedure takes over, as for the client's own windows.
  if (window != nullptr && IsWindow(window) && GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) {
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DefWindowProcW));
  }
  // The box up shows the send step's outcome and stays until answered; the
  // program ends after it.
  if (errorBoxUp_) return;
  // A request to quit already in the queue (the send step has ended) would
  // close the box at once: it waits until the box is answered.
  MSG quit;
  const bool quitWaiting = PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE | PM_NOYIELD) != FALSE;
  try {
    ShowError(SendErrorText(message));
  } catch (...) {
    fw::Application().HandleException(std::current_exception());
  }
  if (quitWaiting) PostQuitMessage(static_cast<int>(quit.wParam));
  fw::Application().Terminate();
}

}  // namespace mailer
