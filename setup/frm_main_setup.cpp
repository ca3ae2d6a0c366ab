/*
 * Builds Ostrel's setup dialog, a centred form of fixed size with an info panel, a group box, a
 * folder edit and two buttons. It wires both buttons and the close query to TMainSetupLogic.
 * logic_ gets the addresses of the environment, the folder field and the five tables. All of these
 * are declared before it, so they are constructed first. The run's progress box is reached through
 * env_'s callback, which goes to SetWorkingVisible. The destructor closes the host tables that are
 * still marked by a non-zero Tag.
 */
#include "setup/frm_main_setup.h"

#include "setup/setup_texts.h"

namespace setup {
namespace {

fw::TFormCreateArgs MainSetupArgs() {
  fw::TFormCreateArgs a;
  a.caption = kAppTitle;
  // The client width equals panInfo's width of 419, which the top-aligned panel fills.
  a.clientWidth = 419;
  a.clientHeight = 186;
  a.position = fw::TPosition::poScreenCenter;
  // A single border with no maximize box keeps the dialog at its fixed size.
  a.borderStyle = fw::TFormBorderStyle::bsSingle;
  a.systemMenu = true;
  a.minimizeBox = true;
  a.maximizeBox = false;
  a.name = "frmMainSetup";
  return a;
}

}  // namespace

TfrmMainSetup::TfrmMainSetup()
    : fw::TForm(MainSetupArgs()),
      GroupBox1({.parent = this,
                 .left = 8,
                 .top = 72,
                 .width = 401,
                 .height = 57,
                 .caption = kGroupCaption,
                 .bold = true,
                 .name = "GroupBox1"}),
      btnOK({.parent = this, .left = 334, .top = 148, .width = 75, .height = 25, .caption = "OK", .bold = true,
             .name = "btnOK"}),
      btnStorno(
          {.parent = this, .left = 254, .top = 148, .width = 75, .height = 25, .caption = "Storno", .name = "btnStorno"}),
      // On the form itself, inside the group box's frame.
      edtSlozkaMoney({.parent = this,
                      .left = 16,
                      .top = 96,
                      .width = 385,
                      .height = 21,
                      .name = "edtSlozkaMoney",
                      .dialogKind = setupkit::dkWin32}),
      panInfo({.parent = this,
               .align = fw::TAlign::alTop,
               .width = 419,
               .height = 57,
               .color = fw::clWhite,
               .name = "panInfo"}),
      Image1({.parent = &panInfo, .left = 8, .top = 8, .bitmapResource = "SETUPIMAGE", .name = "Image1"}),
      Label1({.parent = &panInfo,
              .left = 48,
              .top = 6,
              .width = 361,
              .height = 41,
              .caption = kInfoText,
              .name = "Label1"}),
      folderField_(edtSlozkaMoney),
      env_([this](bool show, const std::string& text) { SetWorkingVisible(show, text); }),
      logic_(TMainSetupParts{&env_, &folderField_, &bfPrnExpList, &bfPrnExpIt, &bfTable1, &mtSetup, &mtIDPrintTemp}) {
  // Tab visits OK, Storno, the folder edit, in the order they were made; the
  // group box takes no focus, so it may stand behind the edit, which must
  // draw over it.
  GroupBox1.PlaceBehind(edtSlozkaMoney);
  edtSlozkaMoney.SetNumGlyphs(1);
  mtSetup.SetName("mtSetup");
  mtIDPrintTemp.SetName("mtIDPrintTemp");
  // Both in-memory tables get their field definitions here, before any handler the logic runs can
  // use them.
  DeclareSetupFields(mtSetup);
  DeclareIDPrintTempFields(mtIDPrintTemp);
  btnOK.onClicked = [this] { logic_.btnOKClick(); };
  btnStorno.onClicked = [this] { logic_.btnStornoClick(); };
  // Closing the window goes through the logic, which can keep the dialog open by leaving canClose
  // false.
  onCloseQuery = [this](bool& canClose) { logic_.FormCloseQuery(canClose); };
}

TfrmMainSetup::~TfrmMainSetup() {
  for (TBFTableAccess* table : {&bfPrnExpList, &bfPrnExpIt, &bfTable1}) {
    // Only tables marked with a non-zero Tag are closed.
    if (table->Tag() == 0) continue;
    try {
      // Errors from the host are swallowed so that each remaining table is still visited.
      table->Close();
    } catch (...) {
      // The program is ending; the host's object is released regardless.
    }
    // Clearing the Tag leaves the table marked as closed.
    table->SetTag(0);
  }
}

void TfrmMainSetup::SetWorkingVisible(bool show, const std::string& text) {
  // Calls made before SetWorkingForm are ignored.
  if (!frmWorking_) return;
  if (show) {
    // The text is set before Show, so the box appears with its new caption.
    frmWorking_->lblInfo.SetCaption(text);
    frmWorking_->Show();
  } else {
    frmWorking_->Hide();
  }
}

}  // namespace setup
