// The logic of Ostrel's dialog TfrmMainSetup: start-up (InitSetup), the
// cancel path and the integration run behind the OK button. The dialog's
// window, controls and components live in the form (frm_main_setup.h); this
// class gets them as references, so that the same code runs under the
// dialog and in native tests.
//
// The integration run (btnOKClick) checks the host folder and its
// MonS3.ini, finds the data folder, registers the host library (accepting a
// failed registration when the host table PRISTUP opens), copies the
// missing seed files, and writes every print-export definition of
// [PRNEXP] in Ostrel's setup.ini into the host tables PrnExpList and
// PrnExpIt (insert or update). Each failure it checks shows its message;
// some leave the dialog for another attempt, others end the program.
//
// Beyond the plain run:
// - Re-entry: the run processes window messages while its progress box
//   shows, so OK, Storno and closing can arrive during a run; they are
//   ignored (closing is refused) until the run has finished.
// - An error the run does not check hides the progress box and closes the
//   host tables before it travels on, unchanged, to the application's error
//   box; the dialog stays usable.
// - Each print-export record is written with its own definition's Title.
#pragma once

#include <cstdint>
#include <string>

#include "framework/data/dataset.h"
#include "setup/host_table_access.h"
#include "setup/setup_environment.h"

namespace setup {

// Declares the fields of mtSetup (Title, Remark, IDExport, IDPrint,
// IDPrnTempl, SendToMail, ExecProc, TMailExpF, ExpFName, OutlookTF,
// MailShowF, CSVVAsNum) and of mtIDPrintTemp (IDPrint).
// REQUIRES: the table is closed and has no fields yet.
void DeclareSetupFields(fw::TDataSet& mtSetup);
void DeclareIDPrintTempFields(fw::TDataSet& mtIDPrintTemp);

struct TMainSetupParts {
  TSetupEnvironment* Env = nullptr;
  TFolderField* edtSlozkaMoney = nullptr;
  THostTableAccess* bfPrnExpList = nullptr;
  THostTableAccess* bfPrnExpIt = nullptr;
  THostTableAccess* bfTable1 = nullptr;
  fw::TDataSet* mtSetup = nullptr;        // fields declared, closed
  fw::TDataSet* mtIDPrintTemp = nullptr;  // fields declared, closed
};

class TMainSetupLogic {
 public:
  // REQUIRES: every part set; they outlive this object.
  explicit TMainSetupLogic(const TMainSetupParts& parts);
  TMainSetupLogic(const TMainSetupLogic&) = delete;
  TMainSetupLogic& operator=(const TMainSetupLogic&) = delete;

  // Start-up, with the program's own file name: sets FAppPath, reads the run
  // decision from FAppPath + "setup.ini" (terminating the application when
  // it is false) and fills the folder field from the host's common
  // setup.ini ([InstParams] LocalPath). Returns 0.
  int InitSetup(const std::string& programFileName);

  // The host's common setup.ini when it exists, else empty.
  std::string GetCommonSetupIniPath();
  // The host library mon2kdbe.dll in the host's common folder when it
  // exists, else empty.
  std::string GetHostLibraryPath();

  // Asks the cancel question; true for Yes.
  bool ConfirmCancel();
  // Storno: terminates the application after a Yes. Ignored during a run.
  void btnStornoClick();
  // Closing the dialog: allowed after a Yes; refused without a question
  // during a run.
  void FormCloseQuery(bool& canClose);
  // OK: the integration run. Ignored when a run is already going.
  void btnOKClick();
  bool Running() const noexcept { return running_; }

  // True when the host table PRISTUP in dataDir opens; errors raised while
  // opening count as false.
  bool TestHostAccess(const std::string& dataDir);
  // Closes bfPrnExpList and bfPrnExpIt where their Tag says they are open.
  void CloseTables();
  // Refills mtIDPrintTemp from the IDPrint text of mtSetup's current row.
  // Raises fw::EConvertError for a piece that is no integer.
  bool SplitIDPrintList();
  // True when PrnExpList (current index "IDPrint+ID") holds a record with
  // this IDPrint, an ID above 0 and this Title in any letter case; the host
  // cursor then stands on it.
  bool FindPrnExpRecord(std::int32_t idPrint, const std::string& title);

  // The folder of the program file with a trailing backslash.
  const std::string& AppPath() const noexcept { return FAppPath; }

 private:
  // The run's steps; return normally in every case, having shown what they
  // had to show.
  void RunIntegration();
  // Fills mtSetup from [PRNEXP] of Ostrel's setup.ini.
  void LoadDefinitions();
  // Writes the current mtSetup row; false when a post failed (reported).
  bool WriteDefinition(std::int64_t& nextID, const std::string& dataDir);
  // False when a record the run would add to PrnExpList, starting at
  // nextID, would need an ID past the 32-bit range. Moves the host cursor.
  bool NewIDsFitTheRange(std::int64_t nextID);
  // Inserts or updates one variable of the list's current record; false when
  // its post failed (reported).
  bool WriteVariable(const std::string& idText, const char* name, const char* typeVar, const std::string& value,
                     const std::string& dataDir);
  // Hides the progress box and closes the host tables, swallowing errors:
  // the clean-up before an unchecked error travels on.
  void CleanUpAfterError() noexcept;

  TMainSetupParts p_;
  std::string FAppPath;   // Ostrel's folder, ending in "\"
  bool running_ = false;  // a run is in progress
};

}  // namespace setup
