// TfrmWorking: the progress box of the integration run. Not modal: while it
// shows, the dialog stays enabled. Shown and hidden by the dialog only.
#pragma once

#include "framework/ui/form.h"
#include "framework/ui/label.h"
#include "framework/ui/panel.h"

namespace setup {

class TfrmWorking : public fw::TForm {
 public:
  TfrmWorking();

  fw::TBevel Bevel1;   // raised frame over the whole client area
  fw::TLabel lblInfo;  // the text of the step in progress
};

}  // namespace setup
