// File streams over POSIX descriptors, for the native build and its tests.
#include "framework/core/file_stream.h"

#if !defined(_WIN32)

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "framework/core/exceptions.h"

namespace fw {

// The whole high byte must equal fmCreateNew, so other bits in that byte do not select it.
TFileStream::TFileStream(const std::string& fileName, std::uint16_t mode) : fileName_(fileName) {
  if ((mode & 0xFF00) == fmCreateNew) {
    // O_CREAT with O_EXCL makes the open fail when anything, even a symbolic link, already has the
    // name.
    handle_ = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (handle_ < 0) throw EFCreateError(Format("Cannot create file %s", fileName.c_str()));
    return;
  }
  if ((mode & fmCreate) == fmCreate) {
    // O_TRUNC empties an existing file.
    handle_ = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (handle_ < 0) throw EFCreateError(Format("Cannot create file %s", fileName.c_str()));
    return;
  }
  const int access[3] = {O_RDONLY, O_WRONLY, O_RDWR};
  // Access bits of 3 match no mode, so handle_ stays -1 and EFOpenError is raised. The share bits
  // are not used on this platform.
  if ((mode & 3) <= 2) handle_ = ::open(fileName.c_str(), access[mode & 3] | O_CLOEXEC);
  if (handle_ < 0) throw EFOpenError(Format("Cannot open file %s", fileName.c_str()));
}

TFileStream::~TFileStream() {
  if (handle_ >= 0) ::close(handle_);
}

std::int32_t TFileStream::Read(void* buffer, std::int32_t count) {
  std::int32_t total = 0;
  // A shortened read is continued until count bytes arrive or the end is met, and an interrupted
  // call is retried.
  while (total < count) {
    const ssize_t n = ::read(handle_, static_cast<char*>(buffer) + total, static_cast<size_t>(count - total));
    if (n < 0 && errno == EINTR) continue;
    // Only 0 is the end: a refused read would look like a shorter file.
    if (n < 0) throw EReadError("Stream read error");
    if (n == 0) break;
    total += static_cast<std::int32_t>(n);
  }
  return total;
}

std::int32_t TFileStream::Write(const void* buffer, std::int32_t count) {
  std::int32_t total = 0;
  while (total < count) {
    const ssize_t n =
        ::write(handle_, static_cast<const char*>(buffer) + total, static_cast<size_t>(count - total));
    if (n < 0 && errno == EINTR) continue;
    // A failed or zero-byte write ends the loop without raising. The caller then sees fewer bytes
    // than asked, as when a size limit lets only part of the data fit.
    if (n <= 0) break;
    total += static_cast<std::int32_t>(n);
  }
  return total;
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  const int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET
                     : origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                        : SEEK_END;
  const off_t result = ::lseek(handle_, static_cast<off_t>(offset), whence);
  // A refused seek returns -1, and lseek leaves the offset where it was.
  return result < 0 ? -1 : static_cast<std::int64_t>(result);
}

void TFileStream::Flush() {
  if (::fsync(handle_) != 0) throw EWriteError("Stream write error");
}

void TFileStream::SetSize(std::int64_t size) {
  if (size < 0 || ::ftruncate(handle_, static_cast<off_t>(size)) != 0) RaiseLastOSError(static_cast<unsigned long>(errno));
  // A position past the new size is moved back to the new end.
  if (Seek(0, TSeekOrigin::soCurrent) > size) Seek(size, TSeekOrigin::soBeginning);
}

}  // namespace fw

#endif
