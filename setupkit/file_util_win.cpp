/*
 * The Windows side of the kit's file services: attribute and size queries, folder creation, long
 * and short name conversion through directory searches, and the copy entry points.
 * TWin32CopyFileSystem feeds CopyFileWith and hands out Win32Source and Win32Target objects that
 * own their handles through FileHandle. FindHandle wraps a single FindFirstFileA search used for
 * sizes and name lookups. CopyFileCore either hands the copy to the shell or runs CopyFileWith
 * over a fresh TWin32CopyFileSystem.
 */
#include "setupkit/file_util_win.h"

#include <windows.h>

#include "framework/core/file_system.h"
#include "setupkit/file_util.h"
#include "setupkit/sk_file_operator.h"

namespace setupkit {

namespace {
// A file handle, closed once.
class FileHandle {
 public:
  explicit FileHandle(HANDLE h) : h_(h) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() { Close(); }
  HANDLE get() const { return h_; }
  bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
  // Marks the handle invalid after closing, so the destructor does nothing after an explicit
  // Close, and a second Close reports success.
  bool Close() {
    if (!valid()) return true;
    const bool ok = CloseHandle(h_) != 0;
    h_ = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  HANDLE h_;
};

// A directory search, closed once.
class FindHandle {
 public:
  // The search runs in the constructor and fills data_, which is declared before h_ and so is
  // zeroed before the call, not after it.
  explicit FindHandle(const std::string& path) : h_(FindFirstFileA(path.c_str(), &data_)) {}
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;
  ~FindHandle() {
    if (found()) FindClose(h_);
  }
  bool found() const { return h_ != INVALID_HANDLE_VALUE; }
  const WIN32_FIND_DATAA& data() const { return data_; }

 private:
  WIN32_FIND_DATAA data_{};
  HANDLE h_;
};

class Win32Source : public TCopySource {
 public:
  explicit Win32Source(HANDLE h) : file_(h) {}
  // Returns the number of bytes read, 0 at end of file, or -1 when ReadFile fails.
  int32_t Read(char* buffer, int32_t count) override {
    DWORD got = 0;
    if (!ReadFile(file_.get(), buffer, static_cast<DWORD>(count), &got, nullptr)) return -1;
    return static_cast<int32_t>(got);
  }
  // Converts the UTC write time to local time and then to DOS date and time, with the date in the
  // high 16 bits and the time in the low 16. If any step fails, there is no date.
  std::optional<TPackedFileDate> LastWriteDate() override {
    FILETIME utc{}, local{};
    WORD date = 0, time = 0;
    if (!GetFileTime(file_.get(), nullptr, nullptr, &utc) || !FileTimeToLocalFileTime(&utc, &local) ||
        !FileTimeToDosDateTime(&local, &date, &time))
      return std::nullopt;
    return (static_cast<uint32_t>(date) << 16) | time;
  }
  HANDLE get() const { return file_.get(); }

 private:
  FileHandle file_;
};

class Win32Target : public TCopyTarget {
 public:
  explicit Win32Target(HANDLE h) : file_(h) {}
  // A short write counts as a failure, just like a failed call.
  bool Write(const char* buffer, int32_t count) override {
    DWORD done = 0;
    return WriteFile(file_.get(), buffer, static_cast<DWORD>(count), &done, nullptr) &&
           done == static_cast<DWORD>(count);
  }
  // Reverses LastWriteDate's packing: the high half is the date and the low half the time, read as
  // local time and turned back into UTC.
  bool SetLastWriteDate(TPackedFileDate date) override {
    FILETIME local{}, utc{};
    return DosDateTimeToFileTime(static_cast<WORD>(date >> 16), static_cast<WORD>(date & 0xFFFF), &local) &&
           LocalFileTimeToFileTime(&local, &utc) && SetFileTime(file_.get(), nullptr, nullptr, &utc);
  }
  bool Close() override { return file_.Close(); }

 private:
  FileHandle file_;
};
}  // namespace

// True only when every bit of mask is set; a path that cannot be queried gives false.
bool HasAttributes(const std::string& path, uint32_t mask) {
  const DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & mask) == mask;
}

bool FolderExists(const std::string& path) { return HasAttributes(path, FILE_ATTRIBUTE_DIRECTORY); }

// The size of the first entry the search finds, or -1 when there is none or it is a folder. The
// two 32-bit halves are joined into one 64-bit value.
int64_t FileSizeByName(const std::string& path) {
  FindHandle find(path);
  if (!find.found() || (find.data().dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return -1;
  return (static_cast<int64_t>(find.data().nFileSizeHigh) << 32) | find.data().nFileSizeLow;
}

void CreateFolderPath(const std::string& dir) {
  CreateFolderPathWith(
      dir, [](const std::string& p) { return FolderExists(p); },
      [](const std::string& p) { CreateDirectoryA(p.c_str(), nullptr); });
}

std::string LongPathItem(const std::string& path) {
  FindHandle find(path);
  if (!find.found()) return std::string();
  // Falls back to the alternate name when the entry has no long name, while ShortPathItem below
  // prefers the alternate name.
  return find.data().cFileName[0] != '\0' ? find.data().cFileName : find.data().cAlternateFileName;
}

std::string ShortPathItem(const std::string& path) {
  FindHandle find(path);
  if (!find.found()) return std::string();
  return find.data().cAlternateFileName[0] != '\0' ? find.data().cAlternateFileName : find.data().cFileName;
}

std::string ToLongPathForm(const std::string& path) { return ConvertPathElements(path, LongPathItem); }
std::string ToShortPathForm(const std::string& path) { return ConvertPathElements(path, ShortPathItem); }

void CopyFileKeepingDate(const std::string& source, const std::string& dest, TPropertyControl* progress) {
  CopyFileCore(source, dest, false, progress, false);
}

void CopyFileCore(const std::string& source, const std::string& dest, bool overwriteReadOnly,
                  TPropertyControl* progress, bool shellDialog) {
  // Every Windows this runs on has the new-style shell.
  if (shellDialog) {
    // overwriteReadOnly is passed negated, and progress is not used on this path.
    ShellCopyOrMoveFile(source, dest, !overwriteReadOnly, false, false);
    return;
  }
  TWin32CopyFileSystem files;
  CopyFileWith(files, source, dest, overwriteReadOnly, progress);
}

int64_t TWin32CopyFileSystem::FileSizeByName(const std::string& path) { return setupkit::FileSizeByName(path); }
bool TWin32CopyFileSystem::IsFolder(const std::string& path) { return FolderExists(path); }
bool TWin32CopyFileSystem::IsReadOnly(const std::string& path) {
  return HasAttributes(path, FILE_ATTRIBUTE_READONLY);
}
// Clears only the read-only bit and keeps the other attributes; a path that cannot be queried is
// left as it is.
void TWin32CopyFileSystem::ClearReadOnly(const std::string& path) {
  const DWORD a = GetFileAttributesA(path.c_str());
  if (a != INVALID_FILE_ATTRIBUTES) SetFileAttributesA(path.c_str(), a & ~DWORD{FILE_ATTRIBUTE_READONLY});
}
void TWin32CopyFileSystem::MakeFolder(const std::string& path) { CreateDirectoryA(path.c_str(), nullptr); }

std::unique_ptr<TCopySource> TWin32CopyFileSystem::OpenForRead(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<Win32Source>(h);
}

bool TWin32CopyFileSystem::IsSameFile(TCopySource& source, const std::string& path) {
  auto* win = dynamic_cast<Win32Source*>(&source);
  // A source that is not a Win32Source is never taken as the same file.
  if (win == nullptr) return false;
  // Opened for no access at all, so the source's deny-write does not stop it.
  FileHandle other(CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION a{}, b{};
  if (!other.valid() || !GetFileInformationByHandle(win->get(), &a) || !GetFileInformationByHandle(other.get(), &b))
    return false;
  // Two handles name one file when the volume serial and both halves of the file index match, so a
  // different path to the same file is caught too.
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

bool TWin32CopyFileSystem::Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::unique_ptr<TCopyTarget> TWin32CopyFileSystem::CreateNew(const std::string& path) {
  // CREATE_NEW fails when the path already exists, and share mode 0 keeps other opens out while
  // the file is written.
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<Win32Target>(h);
}

bool TWin32CopyFileSystem::ReplaceWith(const std::string& from, const std::string& to) {
  // The attributes are read before the move, because the move puts the moved file in the target's
  // place.
  const DWORD before = GetFileAttributesA(to.c_str());
  if (!MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return false;
  // A create over an existing file keeps its attributes and adds the
  // archive bit.
  if (before != INVALID_FILE_ATTRIBUTES) {
    constexpr DWORD kSettable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED |
                                FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_TEMPORARY;
    SetFileAttributesA(to.c_str(), (before & kSettable) | FILE_ATTRIBUTE_ARCHIVE);
  }
  return true;
}

// A failed delete is not reported.
void TWin32CopyFileSystem::Remove(const std::string& path) { DeleteFileA(path.c_str()); }

std::string TWin32CopyFileSystem::FileBehind(const std::string& path) { return fw::FileBehindLinks(path); }

}  // namespace setupkit
