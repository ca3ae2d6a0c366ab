/*
 * Runs the folder browser configured from the TSelectDirOpt bits. OnAcceptFolder runs when the
 * user confirms a folder and decides whether the dialog may close, creating the folder first when
 * the options ask for it. `directory` is written only after the dialog succeeds.
 */
#include "setupkit/select_directory.h"

#include "framework/core/exceptions.h"
#include "framework/ui/msg_dlg.h"
#include "setupkit/browse_folder_dlg.h"
#include "setupkit/file_util_win.h"

namespace setupkit {

namespace {
// Whether to create a missing folder, in the dialog language.
bool UserAgreesToCreate(const std::string& folder) {
  // The language is read on each call, so the question follows the current dialog language.
  const char* text = fw::UiLanguage() == fw::TUiLanguage::Czech ? "Složka %s neexistuje. Má být vytvořena?"
                                                                 : "The folder %s does not exist. Create it?";
  // Only the Yes button counts as agreement; No or closing the box declines.
  return fw::MessageDlg(fw::Format(text, folder.c_str()), fw::TMsgDlgType::mtConfirmation,
                        {fw::TMsgDlgBtn::mbYes, fw::TMsgDlgBtn::mbNo}) == fw::mrYes;
}
}  // namespace

bool SelectDirectory(std::string& directory, uint8_t options, int helpContext) {
  TBrowseFolderDlg dlg;
  dlg.FolderName = directory;
  dlg.HelpContext = helpContext;
  dlg.EditBox = (options & sdAllowCreate) != 0;
  dlg.OnAcceptFolder = [options](const std::string& folder) {
    // An existing folder, or options without sdPerformCreate, close the dialog without any
    // creation.
    if (FolderExists(folder) || !(options & sdPerformCreate)) return true;
    if ((options & sdPrompt) && !UserAgreesToCreate(folder)) return false;
    // The result of CreateFolderPath is not checked; the folder is accepted either way.
    CreateFolderPath(folder);
    return true;
  };
  // On cancel `directory` keeps its old value, since it is only assigned below.
  if (!dlg.Execute()) return false;
  directory = dlg.FolderName;
  return true;
}

}  // namespace setupkit
