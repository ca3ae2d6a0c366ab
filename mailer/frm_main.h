// Vamblo's only form: the splash page shown while one e-mail is handed to the
// mail client, and the settings page for choosing that client (Windows
// only). The form owns its tables, timer and controls for the life of the
// process.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/data/data_source.h"
#include "framework/ui/data_set_grid_source.h"
#include "framework/ui/button.h"
#include "framework/ui/db_grid.h"
#include "framework/ui/form.h"
#include "framework/ui/group_box.h"
#include "framework/ui/image.h"
#include "framework/ui/label.h"
#include "framework/ui/page_control.h"
#include "framework/ui/radio_button.h"
#include "framework/ui/timer.h"
#include "mailbridge/email.h"
#include "mailer/client_loop_guard.h"
#include "mailer/client_settings.h"
#include "mailer/message_dialogs.h"
#include "mailer/parameter_grammar.h"
#include "tables/mem_table.h"

namespace mailer {

class TfrmMain : public fw::TForm, private TSettingsPage {
 public:
  // Creates the form and its components, hidden; the tables stay closed
  // until StartUp.
  TfrmMain();
  ~TfrmMain() override;

  // Prepares the program: version and folder, the mail object with its
  // client scan, the client list, the settings from vamblo.ini and the
  // command line's pairs; then picks send mode (splash page, timer on) when
  // there is any argument, else settings mode. Returns 0.
  int StartUp();

  // Fills `table` (always mtEmailKlient) with the mail object's clients,
  // moves to the system's default client and enables the radio buttons that
  // have something to choose. An error while filling ends the fill silently.
  int LoadClientList(fw::TDataSet& table);
  // Applies vamblo.ini to the radio buttons and the client row.
  int LoadSettings();
  // Writes the choice and the current client to vamblo.ini; raises when the
  // file cannot be written.
  int SaveSettings();
  // Enables the client grid for "použít vybraný" only, and repaints it.
  void UpdateClientGrid();

  // The send step, run once by the timer; ends the program.
  void SendEmail();
  // True when the text holds an "@" and a ".".
  static bool IsValidEmail(const std::string& address);

 private:
  // Event handlers.
  void FormShow();
  void Timer1Timer();
  void rbAutomaticRadioBtnClick();
  void rbMapiRadioBtnClick();
  void rbDirectRadioBtnClick();
  void btnUlozitClick();
  void btnStornoClick();

  // TSettingsPage over the radio buttons and mtEmailKlient.
  std::optional<TClientChoice> CheckedChoice() const override;
  void CheckChoice(std::optional<TClientChoice> choice) override;
  bool LocateClient(const std::string& name) override;
  std::string CurrentClientName() override;

  std::string SettingsFilePath() const;

  // Non-visual components; declared first, as the controls refer to them.
  tables::TorvMemTable mtEmailKlient;
  fw::TDataSource dsEmailKlient;
  tables::TorvMemTable mtParametry;
  fw::TDataSetGridSource clientRows_;  // binds grEmailKlient to dsEmailKlient

  // Controls, in creation order (the Tab order of the settings page).
  fw::TPageControl PageControl1;
  fw::TTabSheet tsSplash;
  fw::TImage Image1;
  fw::TLabel Label2;
  fw::TTabSheet tsNastaveni;
  fw::TGroupBox ClientTypeGroupBox;
  fw::TRadioButton rbAutomaticRadioBtn;
  fw::TRadioButton rbMapiRadioBtn;
  fw::TRadioButton rbDirectRadioBtn;
  fw::TDBGrid grEmailKlient;
  fw::TButton btnUlozit;
  fw::TButton btnStorno;
  fw::TTimer Timer1;

  std::unique_ptr<mailbridge::TMclEmail> FEmail;  // made by StartUp; see the destructor
  std::string FAppPath;                           // the program's folder, with a trailing backslash
  std::string FVersion;                           // "1.02"
  std::vector<TParameterRow> parameterRows_;      // what mtParametry was filled with, and which values were cut
  // The send step's dialogs; from the send step on, until the program ends,
  // the loops run under the guard (client_loop_guard.h): a client's code
  // posted to run later runs from them after the step.
  TMessageDialogs dialogs_;
  std::optional<TClientLoopGuard> loopGuard_;
};

}  // namespace mailer
