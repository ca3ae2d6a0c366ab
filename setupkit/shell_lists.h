// The portable half of the shell file operation: the operation and flag codes
// the shell expects, the zero-separated name lists it reads, and the choice
// between moving and renaming.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace setupkit {

enum class TFileOperation { foCopy, foDelete, foMove, foRename };

enum class TFileOperFlag {
  flAllowUndo,
  flConfirmMouse,
  flFilesOnly,
  flMultiDest,
  flNoConfirmation,
  flNoConfirmMkDir,
  flRenameOnCollision,
  flSilent,
  flSimpleProgress,
  flNoErrorUI,
};

// A set of TFileOperFlag.
class TFileOperFlags {
 public:
  TFileOperFlags() = default;
  TFileOperFlags(std::initializer_list<TFileOperFlag> flags) {
    for (TFileOperFlag f : flags) Include(f);
  }
  void Include(TFileOperFlag f) { bits_ |= Bit(f); }
  void Exclude(TFileOperFlag f) { bits_ &= ~Bit(f); }
  bool Contains(TFileOperFlag f) const { return (bits_ & Bit(f)) != 0; }
  friend bool operator==(const TFileOperFlags&, const TFileOperFlags&) = default;

 private:
  static uint32_t Bit(TFileOperFlag f) { return 1u << static_cast<unsigned>(f); }
  uint32_t bits_ = 0;
};

// The shell's operation code (FO_COPY ...) of an operation.
uint32_t ShellOperationCode(TFileOperation op);

// The shell's flag bits (FOF_...) of a set of flags.
uint16_t ShellOperationFlags(const TFileOperFlags& flags);

// A list of names separated by ";" or "|" as the shell reads it: each
// separator becomes a zero and one more zero ends the list. The empty text
// gives the empty buffer, which stands for "no list".
std::string ToZeroSeparatedList(std::string_view text);

// One name as the shell reads it, never split: the name, a zero and a zero.
// The empty text gives the empty buffer.
std::string ToSingleNameList(std::string_view name);

// The operation of a shell move or copy of one file: a copy, or for a move a
// rename when both paths lie in one folder (letter case ignored), else a move.
TFileOperation MoveOrCopyOperation(std::string_view source, std::string_view dest, bool moveFile);

}  // namespace setupkit
