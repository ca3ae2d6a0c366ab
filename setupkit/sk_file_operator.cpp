/*
 * Runs a shell file operation through SHFileOperationA. Execute converts Source and Destination to
 * the shell's list form, fills the structure from Operation and Options, and calls the shell
 * inside a TModalFrame. ShellCopyOrMoveFile builds one operator for a single pair of names and
 * turns failure or cancellation into fw::EAbort.
 */
#include "setupkit/sk_file_operator.h"

#include <shellapi.h>

#include "framework/core/exceptions.h"
#include "framework/ui/application.h"
#include "setupkit/sk_utils_win.h"

namespace setupkit {

bool TSkFileOperator::Execute() {
  aborted_ = false;
  // from and to must outlive the call, since op points into their buffers.
  const std::string from = SingleNames ? ToSingleNameList(Source) : ToZeroSeparatedList(Source);
  const std::string to = SingleNames ? ToSingleNameList(Destination) : ToZeroSeparatedList(Destination);
  SHFILEOPSTRUCTA op{};
  op.hwnd = fw::Application().OwnerWindow();
  op.wFunc = ShellOperationCode(Operation);
  // An empty list is passed as nullptr.
  op.pFrom = from.empty() ? nullptr : from.c_str();
  op.pTo = to.empty() ? nullptr : to.c_str();
  op.fFlags = ShellOperationFlags(Options);
  op.lpszProgressTitle = ProgressTitle.c_str();
  int rc = 0;
  {
    TModalFrame frame;
    rc = SHFileOperationA(&op);
  }
  // The shell can succeed while the user cancels part of the work, so the cancellation is kept
  // apart from rc.
  aborted_ = op.fAnyOperationsAborted != FALSE;
  return rc == 0;
}

void ShellCopyOrMoveFile(const std::string& source, const std::string& dest, bool confirmOverwrite, bool allowUndo,
                         bool moveFile) {
  TSkFileOperator op;
  op.Source = source;
  op.Destination = dest;
  op.SingleNames = true;
  op.Operation = MoveOrCopyOperation(source, dest, moveFile);
  if (!allowUndo) op.Options.Exclude(TFileOperFlag::flAllowUndo);
  if (!confirmOverwrite) op.Options.Include(TFileOperFlag::flNoConfirmation);
  if (!op.Execute() || op.Aborted()) throw fw::EAbort();
}

}  // namespace setupkit
