#include "tables/file_replace.h"

#include <memory>

#include "framework/core/exceptions.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_system.h"

#if defined(_WIN32)
#include <windows.h>

#include "framework/core/char_tables.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#endif

namespace tables {

namespace {

// Names tried for a temporary file before the save gives up: a folder
// holding that many files of these names is not one to save into.
constexpr int kTemporaryNames = 1000;

[[noreturn]] void CannotCreate(const std::string& target) {
  // The caller knows the file it saves, not the temporary one.
  throw fw::EFCreateError(fw::Format("Cannot create file %s", target.c_str()));
}

bool SameFileName(const std::string& a, const std::string& b) {
#if defined(_WIN32)
  return fw::AnsiSameText(a, b);
#else
  return a == b;
#endif
}

#if defined(_WIN32)

bool NameTaken(const std::string& name) { return GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool RefusesWriting(const std::string& file) {
  const DWORD attributes = GetFileAttributesA(file.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// The attributes the user gave the file (read-only files are refused).
struct FileTraits {
  DWORD attributes = INVALID_FILE_ATTRIBUTES;
};

FileTraits TraitsOf(const std::string& file) { return {GetFileAttributesA(file.c_str())}; }

// As a file created anew over the old one: its attributes stay, and it is
// marked for archiving, as every changed file is.
void GiveTraits(const FileTraits& traits, const std::string& file) {
  if (traits.attributes == INVALID_FILE_ATTRIBUTES) return;
  constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  SetFileAttributesA(file.c_str(), (traits.attributes & kKept) | FILE_ATTRIBUTE_ARCHIVE);
}

bool ReplaceFileWith(const std::string& temp, const std::string& target) {
  return MoveFileExA(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

#else

// Anything at all holds the name, a link that points nowhere included.
bool NameTaken(const std::string& name) {
  struct stat info {};
  return ::lstat(name.c_str(), &info) == 0;
}

bool RefusesWriting(const std::string& file) {
  if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) == 0) return false;
  return errno == EACCES || errno == EPERM || errno == EROFS;
}

// Owner, group and permissions the user gave the file.
struct FileTraits {
  bool known = false;
  uid_t owner = 0;
  gid_t group = 0;
  mode_t mode = 0;
};

FileTraits TraitsOf(const std::string& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return {};
  return {true, info.st_uid, info.st_gid, static_cast<mode_t>(info.st_mode & 07777)};
}

// Given to the empty temporary file, before a byte of the new data is in
// it. An owner the system does not let us give stays ours.
void GiveTraits(const FileTraits& traits, const std::string& file) {
  if (!traits.known) return;
  if (traits.owner != ::geteuid() || traits.group != ::getegid()) {
    if (::chown(file.c_str(), traits.owner, traits.group) != 0)
      (void)::chown(file.c_str(), static_cast<uid_t>(-1), traits.group);
  }
  (void)::chmod(file.c_str(), traits.mode);
}

bool ReplaceFileWith(const std::string& temp, const std::string& target) {
  return std::rename(temp.c_str(), target.c_str()) == 0;
}

#endif

// A new file beside `file` under a name nothing held before, open for
// writing; null when none can be made there. `name` gets its name.
std::unique_ptr<fw::TFileStream> CreateTemporary(const std::string& file, const std::string& avoid,
                                                 std::string& name) {
  for (int n = 0; n < kTemporaryNames; ++n) {
    name = n == 0 ? fw::ChangeFileExt(file, ".$$$") : file + "." + std::to_string(n) + ".$$$";
    if (SameFileName(name, file) || SameFileName(name, avoid) || NameTaken(name)) continue;
    try {
      return std::make_unique<fw::TFileStream>(name, fw::fmCreateNew);
    } catch (const fw::EFCreateError&) {
      // Taken since it was looked at: try the next name. Else nothing can
      // be made in the folder.
      if (!NameTaken(name)) return nullptr;
    }
  }
  return nullptr;
}

}  // namespace

void WriteFileReplacing(const std::string& target, const std::string& backup,
                        const std::function<void(fw::TStream&)>& write, TorvNoTemporary noTemporary) {
  // Empty where the links lead nowhere a file can be (a loop, a link that
  // cannot be read): a rename there would put a plain file in place of the
  // user's link.
  const std::string file = fw::FileBehindLinks(target);
  if (file.empty()) CannotCreate(target);
  const bool exists = fw::FileExists(file);
  // Creating such a file anew fails; replacing it through a rename would
  // not, and would make it writable behind the user's back.
  if (exists && RefusesWriting(file)) CannotCreate(target);
  std::string temp;
  std::unique_ptr<fw::TFileStream> stream = CreateTemporary(file, backup, temp);
  if (!stream) {
    if (noTemporary == TorvNoTemporary::Fail) CannotCreate(target);
    fw::TFileStream inPlace(target, fw::fmCreate);
    write(inPlace);
    return;
  }
  try {
    if (exists) GiveTraits(TraitsOf(file), temp);
    write(*stream);
    stream.reset();
  } catch (...) {
    stream.reset();
    fw::RemoveFile(temp);
    throw;
  }
  bool kept = false;
  if (!backup.empty() && !SameFileName(backup, target) && !SameFileName(backup, file) && exists) {
    fw::RemoveFile(backup);
    kept = fw::RenameFile(file, backup);
  }
  if (!ReplaceFileWith(temp, file)) {
    if (kept) fw::RenameFile(backup, file);
    fw::RemoveFile(temp);
    CannotCreate(target);
  }
}

void WriteFileAppending(const std::string& target, const std::function<void(fw::TStream&, std::int64_t)>& write) {
  fw::TFileStream file(target, fw::fmOpenReadWrite | fw::fmShareDenyWrite);
  const std::int64_t length = file.Seek(0, fw::TSeekOrigin::soEnd);
  try {
    write(file, length);
  } catch (...) {
    try {
      file.SetSize(length);
    } catch (...) {
      // The first failure is the one to report.
    }
    throw;
  }
}

}  // namespace tables
