// The copy's file services on a POSIX system, for the native build. "\" in a
// path stands for "/". Write denial of an open source has no counterpart
// here; the same-file test is by device and inode.
#pragma once

#include "setupkit/file_copy.h"

namespace setupkit {

// Packs a local date and time (seconds rounded down to even); 0 before 1980.
TPackedFileDate PackFileDate(int year, int month, int day, int hour, int minute, int second);
// The Unix time of a packed local date.
int64_t UnpackFileDate(TPackedFileDate date);
// The packed local date of a Unix time.
TPackedFileDate PackUnixTime(int64_t unixTime);

class TPosixCopyFileSystem : public TCopyFileSystem {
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
