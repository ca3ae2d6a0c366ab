// The file copy that keeps the file date, over the few file services it needs
// (TCopyFileSystem), so that the same loop runs on Windows and in the native
// tests. The Windows entry points are CopyFileKeepingDate and CopyFileCore in
// file_util_win.h.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "setupkit/progress_list.h"

namespace setupkit {

// The block size of the copy: one buffer of this size is read and written.
inline constexpr int32_t kCopyBlockSize = 8192;

// A date and time in the packed file-date form: local time, date in the high
// 16 bits (years since 1980, month, day), time in the low 16 bits (hours,
// minutes, seconds / 2), so seconds are rounded down to an even number.
using TPackedFileDate = uint32_t;

// A file open for reading; others may read it but not write it meanwhile.
class TCopySource {
 public:
  virtual ~TCopySource() = default;
  // Reads up to `count` bytes; the number read (0 at the end), or -1 on error.
  virtual int32_t Read(char* buffer, int32_t count) = 0;
  // The last-write date in packed form; none when it cannot be read.
  virtual std::optional<TPackedFileDate> LastWriteDate() = 0;
};

// A file open for writing, closed by Close or by its destructor.
class TCopyTarget {
 public:
  virtual ~TCopyTarget() = default;
  // Writes all `count` bytes; false on error.
  virtual bool Write(const char* buffer, int32_t count) = 0;
  // Gives the file this last-write date; false when that fails.
  virtual bool SetLastWriteDate(TPackedFileDate date) = 0;
  // Closes the file; false when data could not be written out.
  virtual bool Close() = 0;
};

// The file services of the copy. Paths use "\" as the delimiter.
class TCopyFileSystem {
 public:
  virtual ~TCopyFileSystem() = default;
  // The size of a file; -1 when it is missing or a folder.
  virtual int64_t FileSizeByName(const std::string& path) = 0;
  virtual bool IsFolder(const std::string& path) = 0;
  // True when the path exists and is read-only.
  virtual bool IsReadOnly(const std::string& path) = 0;
  virtual void ClearReadOnly(const std::string& path) = 0;
  // Creates one folder; a failure shows only later, when it is used.
  virtual void MakeFolder(const std::string& path) = 0;
  // Opens a file for reading, denying others the right to write; none on failure.
  virtual std::unique_ptr<TCopySource> OpenForRead(const std::string& path) = 0;
  // True when `path` names the very file that `source` has open.
  virtual bool IsSameFile(TCopySource& source, const std::string& path) = 0;
  // True when a file or folder of that name exists.
  virtual bool Exists(const std::string& path) = 0;
  // Creates a file that does not exist yet, for writing; none on failure,
  // also when the name is taken.
  virtual std::unique_ptr<TCopyTarget> CreateNew(const std::string& path) = 0;
  // Renames `from` to `to`, replacing a file `to`, which then keeps the
  // attributes that creating over it would have left; false on failure.
  virtual bool ReplaceWith(const std::string& from, const std::string& to) = 0;
  virtual void Remove(const std::string& path) = 0;
  // The file a target name leads to, as the table saves take it
  // (fw::FileBehindLinks): symbolic links followed; empty when they lead
  // nowhere a file can be.
  virtual std::string FileBehind(const std::string& path) = 0;
};

// The attempt-th name (from 0) under which a copy to `target` may be written
// before it takes the target's name: in the target's folder, and never
// longer than the target's own name, so that any target path the system
// takes gives temporary paths it takes too. Empty when no name of that
// attempt fits. REQUIRES: attempt >= 0.
std::string CopyTempName(std::string_view target, int attempt);

// Copies `source` to `dest` through `fs` with the source's date kept. When
// dest is an existing folder the copy goes into it under the source's name;
// missing folders on the way are created. The data goes first to a temporary
// name beside the target that no file had, which takes the target's name only
// when all was written, so a failed copy never leaves a partly written target
// and an existing target stays as it was; a target replaced so ends with the
// attributes a create over it leaves. A target that is a symbolic link is
// written through: the file it leads to is replaced and the link kept. A read-only target is overwritten only
// when overwriteReadOnly (its read-only bit is cleared). `progress` (may be
// none) gets maximum = size, minimum 0, position = bytes copied after each
// block, and position 0 at the end.
// Throws fw::EFOpenError "Cannot open file <source>", fw::EFCreateError
// "Cannot create file <target>" (also when source and target are one file),
// fw::EReadError "Stream read error", fw::EWriteError "Stream write error".
void CopyFileWith(TCopyFileSystem& fs, std::string_view source, std::string_view dest, bool overwriteReadOnly,
                  TPropertyControl* progress);

}  // namespace setupkit
