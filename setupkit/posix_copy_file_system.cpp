/*
 * Implements the copy's file services with POSIX calls. Paths arrive with "\" separators; Native
 * turns them into "/" before every system call, and FileBehind turns the answer back. OpenForRead
 * and CreateNew hand out PosixSource and PosixTarget, each owning one descriptor through Fd and
 * reading or writing it in full. Dates pass between them as packed local dates: PackUnixTime on
 * the source's modification time, then UnpackFileDate when the target's times are set. IsSameFile
 * only recognises sources made by OpenForRead, because it needs their descriptor.
 */
#include "setupkit/posix_copy_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "framework/core/file_system.h"

namespace setupkit {

namespace {
std::string Native(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// An open descriptor, closed once.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Close(); }
  int get() const { return fd_; }
  // Safe to call more than once: the first call closes and stores -1, so a later call and the
  // destructor do nothing and report success.
  bool Close() {
    if (fd_ < 0) return true;
    const bool ok = ::close(fd_) == 0;
    fd_ = -1;
    return ok;
  }

 private:
  int fd_;
};

class PosixSource : public TCopySource {
 public:
  explicit PosixSource(int fd) : fd_(fd) {}
  // Loops until `count` bytes are read or end of file, so a short count means end of file;
  // interrupted reads are retried, any other error gives -1, and at end of file the result is 0.
  int32_t Read(char* buffer, int32_t count) override {
    int32_t done = 0;
    while (done < count) {
      const ssize_t n = ::read(fd_.get(), buffer + done, static_cast<size_t>(count - done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return -1;
      if (n == 0) break;
      done += static_cast<int32_t>(n);
    }
    return done;
  }
  std::optional<TPackedFileDate> LastWriteDate() override {
    struct stat st {};
    if (::fstat(fd_.get(), &st) != 0) return std::nullopt;
    return PackUnixTime(st.st_mtime);
  }
  int fd() const { return fd_.get(); }

 private:
  Fd fd_;
};

class PosixTarget : public TCopyTarget {
 public:
  explicit PosixTarget(int fd) : fd_(fd) {}
  bool Write(const char* buffer, int32_t count) override {
    int32_t done = 0;
    while (done < count) {
      const ssize_t n = ::write(fd_.get(), buffer + done, static_cast<size_t>(count - done));
      if (n < 0 && errno == EINTR) continue;
      // A zero-byte write counts as failure as well, so the loop can never spin without progress.
      if (n <= 0) return false;
      done += static_cast<int32_t>(n);
    }
    return true;
  }
  bool SetLastWriteDate(TPackedFileDate date) override {
    // Access and modification times both get the packed date's second; nanoseconds are zero.
    const time_t t = static_cast<time_t>(UnpackFileDate(date));
    const struct timespec times[2] = {{t, 0}, {t, 0}};
    return ::futimens(fd_.get(), times) == 0;
  }
  // Reports close's own result, so an error that only surfaces when the descriptor is closed
  // reaches the caller; the destructor then has nothing left to close.
  bool Close() override { return fd_.Close(); }

 private:
  Fd fd_;
};
}  // namespace

// Bit layout of the FAT date and time: year-1980 in bits 25-31, month 21-24, day 16-20, hour
// 11-15, minute 5-10, seconds/2 in 0-4. For 10:30:45 the low half is (10<<11)|(30<<5)|22 = 21462,
// and unpacking gives back 44 seconds.
TPackedFileDate PackFileDate(int year, int month, int day, int hour, int minute, int second) {
  if (year < 1980) return 0;
  const uint32_t d = static_cast<uint32_t>(((year - 1980) << 9) | (month << 5) | day);
  const uint32_t t = static_cast<uint32_t>((hour << 11) | (minute << 5) | (second / 2));
  return (d << 16) | t;
}

int64_t UnpackFileDate(TPackedFileDate date) {
  struct tm tm {};
  tm.tm_year = static_cast<int>((date >> 25) + 80);
  tm.tm_mon = static_cast<int>((date >> 21) & 0xF) - 1;
  tm.tm_mday = static_cast<int>((date >> 16) & 0x1F);
  tm.tm_hour = static_cast<int>((date >> 11) & 0x1F);
  tm.tm_min = static_cast<int>((date >> 5) & 0x3F);
  tm.tm_sec = static_cast<int>((date & 0x1F) * 2);
  // -1 lets mktime decide whether daylight saving applies, since the packed value carries no such
  // flag.
  tm.tm_isdst = -1;
  return static_cast<int64_t>(::mktime(&tm));
}

TPackedFileDate PackUnixTime(int64_t unixTime) {
  const time_t t = static_cast<time_t>(unixTime);
  struct tm tm {};
  // A time localtime_r cannot convert packs to 0, the same value as a date before 1980.
  if (::localtime_r(&t, &tm) == nullptr) return 0;
  return PackFileDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

int64_t TPosixCopyFileSystem::FileSizeByName(const std::string& path) {
  struct stat st {};
  // Both a missing path and a folder give -1.
  if (::stat(Native(path).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool TPosixCopyFileSystem::IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(Native(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool TPosixCopyFileSystem::IsReadOnly(const std::string& path) {
  struct stat st {};
  // Only the owner's write bit decides; group and other bits are ignored.
  return ::stat(Native(path).c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

void TPosixCopyFileSystem::ClearReadOnly(const std::string& path) {
  struct stat st {};
  // Adds only the owner's write bit; a failing stat or chmod is silently ignored.
  if (::stat(Native(path).c_str(), &st) == 0) ::chmod(Native(path).c_str(), st.st_mode | S_IWUSR);
}

// Creates one level only, with 0777 reduced by the umask; failure is ignored.
void TPosixCopyFileSystem::MakeFolder(const std::string& path) { ::mkdir(Native(path).c_str(), 0777); }

std::unique_ptr<TCopySource> TPosixCopyFileSystem::OpenForRead(const std::string& path) {
  const int fd = ::open(Native(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  // Opening a directory read-only can succeed on POSIX, so the type is checked and the descriptor
  // closed before returning null.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<PosixSource>(fd);
}

bool TPosixCopyFileSystem::IsSameFile(TCopySource& source, const std::string& path) {
  auto* posix = dynamic_cast<PosixSource*>(&source);
  struct stat a {}, b {};
  // stat follows symbolic links, so a link to the source counts as the same file; a source that is
  // not a PosixSource never matches.
  if (posix == nullptr || ::fstat(posix->fd(), &a) != 0 || ::stat(Native(path).c_str(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool TPosixCopyFileSystem::Exists(const std::string& path) {
  struct stat st {};
  // lstat does not follow links, so a link whose target is missing still exists.
  return ::lstat(Native(path).c_str(), &st) == 0;
}

std::unique_ptr<TCopyTarget> TPosixCopyFileSystem::CreateNew(const std::string& path) {
  // O_EXCL makes this fail when anything, even a dangling link, already has the name; the mode
  // 0666 is reduced by the umask.
  const int fd = ::open(Native(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  return std::make_unique<PosixTarget>(fd);
}

bool TPosixCopyFileSystem::ReplaceWith(const std::string& from, const std::string& to) {
  struct stat before {};
  // The old target's mode has to be read before the rename, because afterwards that file is gone.
  const bool existed = ::stat(Native(to).c_str(), &before) == 0;
  if (::rename(Native(from).c_str(), Native(to).c_str()) != 0) return false;
  // A truncating open keeps the file's permissions.
  if (existed) ::chmod(Native(to).c_str(), before.st_mode & 07777);
  return true;
}

// A failing unlink is ignored.
void TPosixCopyFileSystem::Remove(const std::string& path) { ::unlink(Native(path).c_str()); }

std::string TPosixCopyFileSystem::FileBehind(const std::string& path) {
  std::string file = fw::FileBehindLinks(Native(path));
  std::replace(file.begin(), file.end(), '/', '\\');
  return file;
}

}  // namespace setupkit
