// The folder edit: a one-line edit that holds a folder path, with a button
// at its right edge that opens a folder dialog and writes the chosen folder
// into the text; folders (or files, for their folder) dropped on it from the
// shell are taken too. TFileDirEdit is the part a file edit would share.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <string>

#include "setupkit/combo_edit.h"
#include "setupkit/select_directory.h"

namespace setupkit {

// Handler of the before/after-dialog hooks: the folder text (in and out) and
// whether to go on (in and out).
using TExecOpenDialogEvent = std::function<void(std::string& name, bool& action)>;

class TFileDirEdit : public TCustomComboEdit {
 public:
  ~TFileDirEdit() override;

  // The window takes files dropped from the shell; the registration follows
  // the value at once.
  bool AcceptFiles() const { return acceptFiles_; }
  void SetAcceptFiles(bool value);
  // The text holds several paths joined by ";".
  bool MultipleDirs = false;

  // The text with each path in its long (short, 8.3) form.
  virtual std::string LongFormText() const = 0;
  virtual std::string ShortFormText() const = 0;

  TExecOpenDialogEvent onBeforeDialog;
  TExecOpenDialogEvent onAfterDialog;
  // Dropped items were taken.
  std::function<void()> onDropFiles;

 protected:
  // The edit with the default folder glyph; typed characters pass through
  // the OEM code page as in any path field.
  explicit TFileDirEdit(const TComboEditCreateArgs& args);

  HBITMAP DefaultGlyphImage(bool& mustFree) override;
  LRESULT EditProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Takes one dropped path into the text.
  virtual void TakeDroppedPath(const std::string& path) = 0;
  // Runs before the dropped items are taken.
  virtual void ResetDroppedList() {}

  void BeforeDialogHook(std::string& name, bool& action);
  void AfterDialogHook(std::string& name, bool& action);
  // Turns off the system's error boxes (no disk in drive and the like) while
  // a dialog is open; RestoreSystemErrors puts the previous mode back.
  void SuppressSystemErrors();
  void RestoreSystemErrors();

 private:
  void DropFiles(HDROP drop);

  bool acceptFiles_ = false;
  UINT savedErrorMode_ = 0;   // the mode before SuppressSystemErrors; 0 none
};

enum TDirDialogKind : uint8_t { dkVCL = 0, dkWin32 = 1 };


// The fields in the order of the framework's edit, so that a form written
// for a plain edit takes the folder edit with the same initialiser.
struct TDirectoryEditCreateArgs {
  fw::TWinControl* parent = nullptr;  // REQUIRED: the form or container
  int left = 0;
  int top = 0;
  int width = 121;
  int height = 21;
  std::string text = "";              // 1250
  std::string name = "";
  TDirDialogKind dialogKind = dkVCL;  // the setup uses dkWin32
  std::string dialogText = "";        // 1250, shown in the folder browser
};

class TDirectoryEdit : public TFileDirEdit {
 public:
  // Creates the edit. REQUIRES: args.parent is created.
  explicit TDirectoryEdit(const TDirectoryEditCreateArgs& args);

  TDirDialogKind DialogKind = dkVCL;
  std::string DialogText;
  uint8_t DialogOptions = 0;   // TSelectDirOpt bits, for the dkVCL dialog
  // Where the dialog starts when the text is empty; becomes each folder
  // chosen.
  std::string InitialDir;

  std::string LongFormText() const override;
  std::string ShortFormText() const override;

 protected:
  // The folder dialog: starts at the text's folder (or InitialDir, or the
  // root when that does not exist) and writes the chosen folder into the
  // text, replacing a selection the user made (not the one the edit made
  // on entry); with MultipleDirs it joins the list.
  void ButtonAction() override;
  void TakeDroppedPath(const std::string& path) override;
};

}  // namespace setupkit
