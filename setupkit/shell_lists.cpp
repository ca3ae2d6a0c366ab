/*
 * Turns the portable description of a shell file operation into the shell's values: the numeric
 * operation code, the FOF flag bits, and names joined into zero-separated lists ending in a double
 * zero. MoveOrCopyOperation picks between a move and a rename by comparing the folder parts of the
 * two paths.
 */
#include "setupkit/shell_lists.h"

#include <algorithm>

#include "framework/core/char_tables.h"
#include "setupkit/file_util.h"

namespace setupkit {

// The enum order is not the shell's: foCopy is the first enumerator but code 2, so each value is
// mapped explicitly.
uint32_t ShellOperationCode(TFileOperation op) {
  switch (op) {
    case TFileOperation::foMove: return 1;
    case TFileOperation::foCopy: return 2;
    case TFileOperation::foDelete: return 3;
    case TFileOperation::foRename: return 4;
  }
  // A value outside the enumerators falls back to the copy code.
  return 2;
}

// Each flag contributes its own bit: flAllowUndo with flNoConfirmMkDir gives 0x40 | 0x200 = 0x240.
uint16_t ShellOperationFlags(const TFileOperFlags& flags) {
  static constexpr struct {
    TFileOperFlag flag;
    uint16_t bit;
  } kBits[] = {
      {TFileOperFlag::flAllowUndo, 0x40},       {TFileOperFlag::flConfirmMouse, 0x2},
      {TFileOperFlag::flFilesOnly, 0x80},       {TFileOperFlag::flMultiDest, 0x1},
      {TFileOperFlag::flNoConfirmation, 0x10},  {TFileOperFlag::flNoConfirmMkDir, 0x200},
      {TFileOperFlag::flRenameOnCollision, 0x8}, {TFileOperFlag::flSilent, 0x4},
      {TFileOperFlag::flSimpleProgress, 0x100}, {TFileOperFlag::flNoErrorUI, 0x400},
  };
  uint16_t result = 0;
  for (const auto& b : kBits)
    if (flags.Contains(b.flag)) result |= b.bit;
  return result;
}

std::string ToZeroSeparatedList(std::string_view text) {
  // The empty buffer lets the caller pass no list at all.
  if (text.empty()) return std::string();
  std::string list(text);
  std::replace_if(list.begin(), list.end(), [](char c) { return c == ';' || c == '|'; }, '\0');
  // Two zeros are appended: one ends the last name, the other ends the list; "a;b" becomes
  // "a\0b\0\0".
  list.push_back('\0');
  list.push_back('\0');
  return list;
}

std::string ToSingleNameList(std::string_view name) {
  if (name.empty()) return std::string();
  std::string list(name);
  list.push_back('\0');
  list.push_back('\0');
  return list;
}

TFileOperation MoveOrCopyOperation(std::string_view source, std::string_view dest, bool moveFile) {
  if (!moveFile) return TFileOperation::foCopy;
  // Only the folder parts are compared: "C:\A\x.txt" and "C:\a\y.txt" both give the folder "C:\A\"
  // up to case, so the move is a rename.
  return fw::AnsiSameText(ExtractFilePath(source), ExtractFilePath(dest)) ? TFileOperation::foRename
                                                                        : TFileOperation::foMove;
}

}  // namespace setupkit
