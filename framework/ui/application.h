// The application object: one per process, reached through Application().
// It initialises COM (single-threaded apartment) and the common controls for
// the main thread, keeps the title, runs the event loop and shows the error
// box for an exception that escapes an event handler.
//
// Typical program start:
//   fw::Application().Initialize();
//   fw::Application().SetTitle("Instalace");          // optional
//   fw::SetUiLanguage(fw::TUiLanguage::Czech);        // message dialog texts
//   TfrmMainSetup form; ...
//   fw::Application().Run(form);                      // until Terminate
//   return 0;
#pragma once

#include <windows.h>

#include <exception>
#include <memory>
#include <string>

namespace fw {

class TForm;
class TWindow;

class TApplication {
 public:
  TApplication() = default;
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;
  ~TApplication();

  // Initialises COM (apartment-threaded, through OLE) and the common controls
  // for the calling thread, which becomes the user-interface thread.
  // REQUIRES: called once, on the main thread, before any window is made.
  void Initialize();

  // The title: captions the error box and custom message dialogs. Until set
  // it is the program file's name without extension, every letter after the
  // first in lower case (DefaultTitle).
  const std::string& Title();
  void SetTitle(const std::string& title);

  // Shows mainForm (unless Terminate was already called) and runs the event
  // loop until Terminate is called or the main form is closed. Exceptions
  // from event handlers are shown by HandleException and the loop goes on.
  void Run(TForm& mainForm);
  // The form given to Run, or nullptr outside Run.
  TForm* MainForm() const { return mainForm_; }

  // The application's own window: hidden, top-level, made on first use on
  // the calling thread (REQUIRES: the user-interface thread) and kept until
  // the application object goes. It owns the system's windows that belong
  // to no form of ours.
  HWND Handle();
  // The window that owns a system window opened now: the main form's when
  // there is a main form whose window exists, else Handle().
  HWND OwnerWindow();

  // Tells the event loop to end: posts WM_QUIT; Terminated() becomes true.
  void Terminate();
  bool Terminated() const { return terminated_; }

  // Handles every message waiting in the thread's queue, then returns.
  // A WM_QUIT found there sets Terminated().
  void ProcessMessages();

  // Waits for and handles one message. Returns false when WM_QUIT came (it is
  // posted again so that the outermost loop sees it too).
  bool HandleMessage();

  // Shows the error box for the given exception: stop icon, OK, Title() as
  // caption, the message by ErrorBoxText. EAbort shows nothing. Never throws.
  void HandleException(std::exception_ptr error) noexcept;

 private:
  bool terminated_ = false;    // Terminate was called or WM_QUIT seen
  bool oleInitialized_ = false;
  bool titleSet_ = false;
  std::string title_;          // 1250
  TForm* mainForm_ = nullptr;  // not owned; set during Run
  std::unique_ptr<TWindow> window_;   // Handle(), once made
};

// The one application object of the process.
TApplication& Application();

// The text the error box shows for a message: a "." is appended when the
// message's last character has a higher code than "." (codes as unsigned
// 1250 bytes); an empty message stays empty.
std::string ErrorBoxText(const std::string& message);

// The title a program gets when it sets none, from its file path: the file
// name without its extension, every letter after the first lower-cased by the
// locale's rules.
std::string DefaultTitle(const std::string& exePath);

// The message of any exception as 1250 text (fw::Exception::Message, else
// what()).
std::string ExceptionMessage(std::exception_ptr error);

// Dispatches one message the way every loop of the framework does: keyboard
// navigation (Tab, Enter, Escape) of our top-level windows first.
void DispatchUiMessage(MSG& msg);

// What every loop's dispatch then goes through: it dispatches the message by
// calling dispatch(msg), and may wrap that. Null, the default: none, at no
// cost. The program's thread only.
using TDispatchGuard = void (*)(MSG& msg, void (*dispatch)(MSG& msg));
void SetDispatchGuard(TDispatchGuard guard) noexcept;

}  // namespace fw
