// Vamblo's program start: the application object, the main form, StartUp,
// then the event loop until the send step, "Uložit", "Storno" or closing the
// window ends it. The exit code is 0 on every path.
#include <windows.h>

#include <exception>

#include "framework/ui/application.h"
#include "mailer/frm_main.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  fw::Application().Initialize();
  try {
    mailer::TfrmMain frmMain;
    if (frmMain.StartUp() == 0) fw::Application().Run(frmMain);
  } catch (...) {
    // A failure before the event loop (the mail object's registry scan, for
    // one) is shown like any other error, and the program still ends with 0.
    fw::Application().HandleException(std::current_exception());
  }
  return 0;
}
