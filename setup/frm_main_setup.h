// TfrmMainSetup: Ostrel's dialog. It proposes the host program's folder,
// lets the user confirm or change it and starts the integration run (OK), or
// cancels after a question (Storno, or closing the window). The form owns its
// controls, the three host table components and the two in-memory tables;
// what the handlers do is TMainSetupLogic's.
#pragma once

#include <memory>
#include <string>

#include "framework/ui/button.h"
#include "framework/ui/form.h"
#include "framework/ui/group_box.h"
#include "framework/ui/image.h"
#include "framework/ui/label.h"
#include "framework/ui/panel.h"
#include "setup/bf_table_access.h"
#include "setup/frm_working.h"
#include "setup/main_setup_logic.h"
#include "setup/setup_environment_win.h"
#include "setupkit/directory_edit.h"
#include "tables/mem_table.h"

namespace setup {

// The folder edit as the logic sees it: its text.
class TEditFolderField : public TFolderField {
 public:
  explicit TEditFolderField(setupkit::TDirectoryEdit& edit) : edit_(edit) {}
  std::string Text() const override { return edit_.Text(); }
  void SetText(const std::string& text) override { edit_.SetText(text); }

 private:
  setupkit::TDirectoryEdit& edit_;
};

class TfrmMainSetup : public fw::TForm {
 public:
  // Creates the dialog (hidden) and its components.
  TfrmMainSetup();
  // Closes host tables still open; the host components go before COM ends.
  ~TfrmMainSetup() override;

  // The progress box the run shows. REQUIRES: set before InitSetup; it
  // outlives the dialog's use of it.
  void SetWorkingForm(TfrmWorking* form) { frmWorking_ = form; }

  // Start-up with the program's own file name (see TMainSetupLogic).
  int InitSetup(const std::string& programFileName) { return logic_.InitSetup(programFileName); }
  // Shows (Show true) the progress box with Text, or hides it.
  void ShowWorking(bool Show, const std::string& Text) { env_.ShowWorking(Show, Text); }

  TMainSetupLogic& Logic() { return logic_; }

  fw::TGroupBox GroupBox1;
  fw::TButton btnOK;
  fw::TButton btnStorno;
  setupkit::TDirectoryEdit edtSlozkaMoney;  // over GroupBox1's area; browses with the shell's dialog
  fw::TPanel panInfo;
  fw::TImage Image1;
  fw::TLabel Label1;
  TBFTableAccess bfPrnExpList;
  TBFTableAccess bfPrnExpIt;
  tables::TorvMemTable mtSetup;
  tables::TorvMemTable mtIDPrintTemp;
  TBFTableAccess bfTable1;

 private:
  void SetWorkingVisible(bool show, const std::string& text);

  TfrmWorking* frmWorking_ = nullptr;  // not owned
  TEditFolderField folderField_;
  TWin32SetupEnvironment env_;
  TMainSetupLogic logic_;
};

}  // namespace setup
