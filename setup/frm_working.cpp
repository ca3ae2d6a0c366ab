/*
 * Builds the fixed-size progress dialog: a 346 by 41 client area centred on the screen, with a
 * dialog border and no system menu, minimise or maximise box, so its frame offers no way to close
 * it.
 */
#include "setup/frm_working.h"

#include "setup/setup_texts.h"

namespace setup {
namespace {

fw::TFormCreateArgs WorkingArgs() {
  fw::TFormCreateArgs a;
  a.caption = kWorkingCaption;
  a.clientWidth = 346;
  a.clientHeight = 41;
  a.position = fw::TPosition::poScreenCenter;
  a.borderStyle = fw::TFormBorderStyle::bsDialog;
  a.systemMenu = false;
  a.minimizeBox = false;
  a.maximizeBox = false;
  a.name = "frmWorking";
  return a;
}

}  // namespace

// The bevel fills the whole client area; the label sits 8 pixels in from the top left with its
// text centred.
TfrmWorking::TfrmWorking()
    : fw::TForm(WorkingArgs()),
      Bevel1({.parent = this, .align = fw::TAlign::alClient, .style = fw::TBevelCut::bvRaised, .name = "Bevel1"}),
      lblInfo({.parent = this,
               .left = 8,
               .top = 8,
               .width = 329,
               .height = 27,
               .caption = "lblInfo",
               .alignment = fw::TAlignment::taCenter,
               .name = "lblInfo"}) {}

}  // namespace setup
