// The kit's file routines on Windows: file and folder tests, folder chains,
// long and short path forms, and the file copy that keeps the file date.
// Paths are 8-bit texts in the ANSI code page. None of the path routines
// raises; the copy raises the stream errors described at CopyFileCore.
#pragma once

#include <cstdint>
#include <string>

#include "setupkit/file_copy.h"
#include "setupkit/progress_list.h"

namespace setupkit {

// The path's attributes can be read and have the directory bit.
bool FolderExists(const std::string& path);

// The path's attributes can be read and contain every bit of `mask`.
bool HasAttributes(const std::string& path, uint32_t mask);

// The size of the file a directory search finds for `path`; -1 when nothing
// is found or the entry is a folder.
int64_t FileSizeByName(const std::string& path);

// Makes the folder and every missing parent; a failure is not reported.
void CreateFolderPath(const std::string& dir);

// The long name of the path's last element as a directory search reports it
// (its short name when the long one is empty); empty when nothing is found.
std::string LongPathItem(const std::string& path);

// The short (8.3) name of the path's last element, or the long one when it
// has none; empty when nothing is found.
std::string ShortPathItem(const std::string& path);

// The path with every element after the first in its long (short) form; an
// element that is not found, holds wildcards, or is "." or "..", stays as
// given.
std::string ToLongPathForm(const std::string& path);
std::string ToShortPathForm(const std::string& path);

// CopyFileCore without overwriting read-only files and without the shell.
void CopyFileKeepingDate(const std::string& source, const std::string& dest, TPropertyControl* progress);

// Copies one file with its last-write date kept (to the packed file-date
// resolution: up to two seconds earlier, seconds rounded down to even). When
// dest is an existing folder the copy lands in it under the source's name;
// missing folders are created. The copy is written under a temporary name and
// renamed, so a failed copy leaves no partly written target and an existing
// target as it was. With shellDialog the shell copies instead, with its own
// progress and confirmation windows (ShellCopyOrMoveFile; it raises the
// silent abort on failure or cancel).
// Throws fw::EFOpenError "Cannot open file %s" (source), fw::EFCreateError
// "Cannot create file %s" (target; also for a read-only target without
// overwriteReadOnly, and when source and target are one file),
// fw::EReadError "Stream read error", fw::EWriteError "Stream write error".
void CopyFileCore(const std::string& source, const std::string& dest, bool overwriteReadOnly,
                  TPropertyControl* progress, bool shellDialog);

// The copy's file services on Windows: the source is opened deny-write.
class TWin32CopyFileSystem : public TCopyFileSystem {
 public:
  int64_t FileSizeByName(const std::string& path) override;
  bool IsFolder(const std::string& path) override;
  bool IsReadOnly(const std::string& path) override;
  void ClearReadOnly(const std::string& path) override;
  void MakeFolder(const std::string& path) override;
  std::unique_ptr<TCopySource> OpenForRead(const std::string& path) override;
  bool IsSameFile(TCopySource& source, const std::string& path) override;
  bool Exists(const std::string& path) override;
  std::unique_ptr<TCopyTarget> CreateNew(const std::string& path) override;
  bool ReplaceWith(const std::string& from, const std::string& to) override;
  void Remove(const std::string& path) override;
  std::string FileBehind(const std::string& path) override;
};

}  // namespace setupkit
