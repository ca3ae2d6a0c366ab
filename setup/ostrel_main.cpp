// Ostrel's program start: the system information of the start-up and the
// kit's cursors, the application (COM for this thread) titled "Instalace"
// with Czech dialog texts, the dialog and then the progress box, InitSetup,
// and the event loop until the run or a confirmed cancel ends it. The exit
// code is 0 on every path.
#include <windows.h>

#include <exception>

#include "framework/ui/application.h"
#include "framework/ui/msg_dlg.h"
#include "mailbridge/mcl_file_utils.h"
#include "setup/frm_main_setup.h"
#include "setup/frm_working.h"
#include "setup/setup_texts.h"
#include "setupkit/mcl_sys_info_win.h"
#include "setupkit/sk_cursors.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  setupkit::GatherSystemInfo();
  setupkit::RegisterKitCursors();
  fw::Application().Initialize();
  fw::Application().SetTitle(setup::kAppTitle);
  fw::SetUiLanguage(fw::TUiLanguage::Czech);
  try {
    setup::TfrmMainSetup frmMainSetup;
    setup::TfrmWorking frmWorking;
    frmMainSetup.SetWorkingForm(&frmWorking);
    frmMainSetup.InitSetup(mailbridge::ReadModuleFileName(nullptr));
    fw::Application().Run(frmMainSetup);
  } catch (...) {
    fw::Application().HandleException(std::current_exception());
  }
  return 0;
}
