/*
 * Implements the per-process application object: COM and common-controls setup, the title with its
 * file-name default, the hidden owner window and the message loop. Run, HandleMessage and
 * ProcessMessages pass each message through DispatchUiMessage. That function applies the optional
 * guard, lets the dialog manager do keyboard navigation for our top-level windows and otherwise
 * translates and dispatches. terminated_ is shared state: Terminate, a WM_QUIT and the end of Run
 * set it, and nothing here clears it. Exceptions from showing the main form or from arrow-key
 * focus notifications go to HandleException, which shows them in a message box.
 */
#include "framework/ui/application.h"

#include <commctrl.h>
#include <ole2.h>

#include <vector>

#include "framework/core/exceptions.h"
#include "framework/ui/form.h"
#include "framework/ui/ui_text.h"

namespace fw {

namespace {
// The application's hidden window, titled as the application.
class TApplicationWindow : public TWindow {
 public:
  explicit TApplicationWindow(const std::string& title) {
    // WS_EX_TOOLWINDOW keeps the window off the taskbar.
    CreateOwnWindowOfClass(L"TApplication", WS_EX_TOOLWINDOW, WS_POPUP, title, nullptr, 0, 0, 0, 0);
  }
};
}  // namespace

TApplication& Application() {
  // A function-local static, built on the first call and destroyed at process exit.
  static TApplication application;
  return application;
}

TApplication::~TApplication() {
  // The window is destroyed before OleUninitialize, and OLE is undone only if Initialize started
  // it successfully.
  window_.reset();
  if (oleInitialized_) OleUninitialize();
}

HWND TApplication::Handle() {
  // The window takes the title current at its first use; a later SetTitle does not retitle it.
  if (!window_) window_ = std::make_unique<TApplicationWindow>(Title());
  return window_->Handle();
}

HWND TApplication::OwnerWindow() {
  // IsWindow rejects a remembered handle whose window no longer exists.
  if (mainForm_ && mainForm_->Handle() && IsWindow(mainForm_->Handle())) return mainForm_->Handle();
  return Handle();
}

void TApplication::Initialize() {
  // The flag is set only on success, so a failure is tried again on the next call and gets no
  // OleUninitialize.
  if (!oleInitialized_) oleInitialized_ = SUCCEEDED(OleInitialize(nullptr));
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
}

const std::string& TApplication::Title() {
  if (!titleSet_) {
    wchar_t path[MAX_PATH + 1] = {};
    // n is the number of characters written; a longer path is truncated to MAX_PATH.
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // Example: C:\x\VAMBLO.EXE gives Vamblo.
    title_ = DefaultTitle(FromWide(std::wstring_view(path, n)));
    titleSet_ = true;
  }
  return title_;
}

void TApplication::SetTitle(const std::string& title) {
  title_ = title;
  titleSet_ = true;
}

void TApplication::Run(TForm& mainForm) {
  mainForm_ = &mainForm;
  // If Terminate was called before Run, the form is not shown and the loop below does not run
  // either.
  if (!terminated_) {
    try {
      mainForm.Show();
    } catch (...) {
      // A failure to show the form is reported, but the loop still runs.
      HandleException(std::current_exception());
    }
  }
  while (!terminated_) {
    if (!HandleMessage()) break;
  }
  // terminated_ stays true, so a later Run neither shows its form nor loops.
  terminated_ = true;
  mainForm_ = nullptr;
}

void TApplication::Terminate() {
  if (!terminated_) {
    // The flag makes a second Terminate a no-op, so WM_QUIT is posted only once.
    terminated_ = true;
    PostQuitMessage(0);
  }
}

bool TApplication::HandleMessage() {
  MSG msg;
  const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
  // GetMessageW returns 0 for WM_QUIT and -1 for an error; both end the loop, and the quit is
  // posted again so an enclosing loop ends too.
  if (got == 0 || got == -1) {
    terminated_ = true;
    PostQuitMessage(0);
    return false;
  }
  DispatchUiMessage(msg);
  return true;
}

void TApplication::ProcessMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      terminated_ = true;
      // The quit is posted again with its exit code so the outermost loop also stops; messages
      // behind it stay queued.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    DispatchUiMessage(msg);
  }
}

namespace {

bool IsArrowKeyDown(const MSG& msg) {
  return msg.message == WM_KEYDOWN &&
         (msg.wParam == VK_LEFT || msg.wParam == VK_RIGHT || msg.wParam == VK_UP || msg.wParam == VK_DOWN);
}

// The dialog manager moves the focus on an arrow key but leaves the control
// it reached to act on that by itself: that control is told here.
void TellFocusArrivedByArrowKey(HWND top, HWND from, HWND to) {
  // Nothing is told when the focus did not move, when nothing had focus, or when the focus came
  // from outside this top-level window.
  if (to == from || !from || !IsChild(top, from)) return;
  TWindow* reached = TWindow::FromHandle(to);
  // Only windows of this framework can be told.
  if (!reached) return;
  try {
    reached->FocusArrivedByArrowKey(from);
  } catch (...) {
    // Reported here so that no exception leaves through the message loop.
    Application().HandleException(std::current_exception());
  }
}

TDispatchGuard dispatchGuard = nullptr;

void DispatchUnguarded(MSG& msg) {
  // Keyboard navigation works per top-level window, so the root of the message's target is used.
  HWND top = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
  // Only our own top-level windows go through the dialog manager; other messages get plain
  // dispatch.
  if (top && TWindow::FromHandle(top)) {
    // The focus is read before IsDialogMessageW so that a move can be seen afterwards.
    const HWND before = GetFocus();
    if (IsDialogMessageW(top, &msg)) {
      // A message the dialog manager took is not translated or dispatched again.
      if (IsArrowKeyDown(msg)) TellFocusArrivedByArrowKey(top, before, GetFocus());
      return;
    }
  }
  // TranslateMessage produces the character messages for key presses.
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

}  // namespace

void DispatchUiMessage(MSG& msg) {
  if (dispatchGuard != nullptr) {
    // The guard receives DispatchUnguarded as its inner step and decides how to call it.
    dispatchGuard(msg, DispatchUnguarded);
  } else {
    DispatchUnguarded(msg);
  }
}

void SetDispatchGuard(TDispatchGuard guard) noexcept { dispatchGuard = guard; }

std::string ExceptionMessage(std::exception_ptr error) {
  try {
    // A null error is not rethrown and yields "Unknown exception", just as an unrecognised
    // exception type does.
    if (error) std::rethrow_exception(error);
  } catch (const Exception& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return "Unknown exception";
}

void TApplication::HandleException(std::exception_ptr error) noexcept {
  try {
    try {
      // A null error returns here, and no box is shown.
      if (error) std::rethrow_exception(error);
      return;
    } catch (const EAbort&) {
      // EAbort is a silent abort, so no box is shown.
      return;
    } catch (...) {
    }
    const std::wstring text = ToWide(ErrorBoxText(ExceptionMessage(error)));
    const std::wstring caption = ToWide(Title());
    // The box is owned by this thread's active window, which may be null.
    HWND owner = GetActiveWindow();
    MessageBoxW(owner, text.c_str(), caption.c_str(), MB_OK | MB_ICONSTOP);
  } catch (...) {
    // Nothing may leave the error box; a failure to show it is dropped.
  }
}

std::string ErrorBoxText(const std::string& message) {
  // Bytes are compared as unsigned so 1250 letters above 127 count as high. "kůň" ends high and
  // gains a stop, "Pozor!" does not, and a message already ending in "." is left as it is.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.')) {
    return message + ".";
  }
  return message;
}

std::string DefaultTitle(const std::string& exePath) {
  // ':' also splits, so a drive prefix with no slash is dropped.
  const size_t slash = exePath.find_last_of("\\/:");
  std::string name = slash == std::string::npos ? exePath : exePath.substr(slash + 1);
  // The extension is looked for only in the file name: in Z:\a.b\ČMELÁK.EXE the cut is at the dot
  // of ČMELÁK.EXE, and verze.1.EXE keeps verze.1.
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  // A one-letter name is kept as it is; the first letter is never changed, so vamblo stays vamblo.
  if (name.size() > 1) {
    std::wstring rest = ToWide(std::string_view(name).substr(1));
    // Lower-casing is done on wide text through CharLowerBuffW, so non-ASCII letters after the
    // first are lowered too: ČMELÁK becomes Čmelák.
    CharLowerBuffW(rest.data(), static_cast<DWORD>(rest.size()));
    name = name.substr(0, 1) + FromWide(rest);
  }
  return name;
}

}  // namespace fw
