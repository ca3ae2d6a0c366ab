// A shell file operation (copy, delete, move, rename) with the shell's own
// progress and confirmation windows.
#pragma once

#include <windows.h>

#include <string>

#include "setupkit/shell_lists.h"

namespace setupkit {

class TSkFileOperator {
 public:
  TSkFileOperator() = default;
  TSkFileOperator(const TSkFileOperator&) = delete;
  TSkFileOperator& operator=(const TSkFileOperator&) = delete;
  virtual ~TSkFileOperator() = default;

  std::string Destination;  // target path or list (";" or "|" separated)
  TFileOperation Operation = TFileOperation::foCopy;
  TFileOperFlags Options{TFileOperFlag::flAllowUndo, TFileOperFlag::flNoConfirmMkDir};
  std::string ProgressTitle;  // title of the shell's simple progress window
  std::string Source;         // source path or list (";" or "|" separated)
  // Source and Destination are single names, passed on unsplit even when
  // they contain ";" or "|".
  bool SingleNames = false;

  // The user cancelled part of the last operation.
  bool Aborted() const { return aborted_; }

  // Runs the operation modally (the thread's other windows are disabled
  // meanwhile), its windows owned by the main form, or by the application
  // when no main form is up; true when the shell reports success.
  virtual bool Execute();

 private:
  bool aborted_ = false;
};

// One shell copy, or move (a rename when both paths lie in one folder).
// The paths are single names: ";" in them is part of the name.
// Throws fw::EAbort when the shell fails or the user cancels.
void ShellCopyOrMoveFile(const std::string& source, const std::string& dest, bool confirmOverwrite, bool allowUndo,
                         bool moveFile);

}  // namespace setupkit
