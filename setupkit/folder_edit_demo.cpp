// A form with the folder edit as the setup's dialog places it, for looking
// at the widgets (tools/screenshot). It ends when the form is closed.
// Arguments: --read-only and --no-direct-input set the edit's states.
#include <windows.h>

#include <cstring>
#include <memory>

#include "framework/ui/application.h"
#include "framework/ui/button.h"
#include "framework/ui/form.h"
#include "framework/ui/group_box.h"
#include "framework/ui/label.h"
#include "setupkit/directory_edit.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  fw::Application().Initialize();
  fw::TFormCreateArgs f;
  f.caption = "Složka widgetů";
  f.clientWidth = 420;
  f.clientHeight = 190;
  f.borderStyle = fw::TFormBorderStyle::bsDialog;
  f.position = fw::TPosition::poScreenCenter;
  fw::TForm form(f);
  fw::TGroupBox group({&form, 8, 64, 404, 72, "Umístění programu Money S3", false, "GroupBox1"});
  fw::TLabel label({&form, 16, 20, 0, 0, "Zadejte složku, ve které je nainstalován program Money S3:", false, fw::TAlignment::taLeftJustify, false, true, "Label1"});
  // Inside the group box: at (16, 96) on the form.
  setupkit::TDirectoryEdit edit({.parent = &group,
                                 .left = 8,
                                 .top = 32,
                                 .width = 385,
                                 .height = 21,
                                 .text = "C:\\Program Files\\Money S3",
                                 .name = "edtSlozkaMoney",
                                 .dialogKind = setupkit::dkWin32,
                                 .dialogText = "Zvolte složku programu Money S3"});
  fw::TButton ok({&form, 240, 150, 75, 25, "OK", true, false, false, fw::mrOk, "btnOK"});
  fw::TButton cancel({&form, 326, 150, 75, 25, "Storno", false, true, false, fw::mrCancel, "btnStorno"});
  cancel.onClicked = [] { fw::Application().Terminate(); };
  if (std::strstr(commandLine, "--read-only")) edit.SetReadOnly(true);
  if (std::strstr(commandLine, "--no-direct-input")) edit.SetDirectInput(false);
  form.SetActiveControl(edit);
  fw::Application().Run(form);
  return 0;
}
