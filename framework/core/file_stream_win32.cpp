// File streams over the system's file handles.
#include "framework/core/file_stream.h"

#if defined(_WIN32)

#include "framework/core/exceptions.h"

namespace fw {
namespace {

// Takes only the share bits (0x00F0) to the sharing flags CreateFileA wants; each deny mode still
// allows the other kind of access.
DWORD ShareOf(std::uint16_t mode) {
  switch (mode & 0x00F0) {
    case fmShareDenyWrite: return FILE_SHARE_READ;
    case fmShareDenyRead: return FILE_SHARE_WRITE;
    case fmShareDenyNone: return FILE_SHARE_READ | FILE_SHARE_WRITE;
    default: return 0;  // exclusive, and compatibility mode as exclusive
  }
}

}  // namespace

TFileStream::TFileStream(const std::string& fileName, std::uint16_t mode) : fileName_(fileName) {
  // always picks CREATE_ALWAYS for fmCreate, which empties an existing file. Otherwise it picks
  // CREATE_NEW for fmCreateNew, which fails if the name exists. Both open the file for reading and
  // writing.
  if ((mode & 0xFF00) == fmCreateNew || (mode & fmCreate) == fmCreate) {
    const bool always = (mode & fmCreate) == fmCreate;
    // The system refuses to create a hidden or system file anew over itself
    // unless asked for those same attributes, which the file then keeps.
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    // Attributes are read only for fmCreate, since CREATE_NEW never meets an existing file.
    const DWORD existing = always ? GetFileAttributesA(fileName.c_str()) : INVALID_FILE_ATTRIBUTES;
    if (existing != INVALID_FILE_ATTRIBUTES && (existing & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0)
      attributes = existing & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    handle_ = CreateFileA(fileName.c_str(), GENERIC_READ | GENERIC_WRITE, ShareOf(mode), nullptr,
                          always ? CREATE_ALWAYS : CREATE_NEW, attributes, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) throw EFCreateError(Format("Cannot create file %s", fileName.c_str()));
    return;
  }
  const DWORD access[3] = {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE};
  // Access bits of 3 leave handle_ invalid, which raises EFOpenError below.
  if ((mode & 3) <= 2)
    handle_ = CreateFileA(fileName.c_str(), access[mode & 3], ShareOf(mode), nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle_ == INVALID_HANDLE_VALUE) throw EFOpenError(Format("Cannot open file %s", fileName.c_str()));
}

TFileStream::~TFileStream() {
  if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
}

std::int32_t TFileStream::Read(void* buffer, std::int32_t count) {
  // A zero or negative count returns without a system call.
  if (count <= 0) return 0;
  DWORD read = 0;
  // Only a successful read of 0 bytes is the end: a refused read would
  // look like a shorter file.
  if (!ReadFile(handle_, buffer, static_cast<DWORD>(count), &read, nullptr)) throw EReadError("Stream read error");
  // A successful read of fewer bytes is returned as it is, and 0 means the end.
  return static_cast<std::int32_t>(read);
}

std::int32_t TFileStream::Write(const void* buffer, std::int32_t count) {
  if (count <= 0) return 0;
  DWORD written = 0;
  // A refused write returns 0 rather than raising, leaving the caller to treat the short count as
  // the failure.
  if (!WriteFile(handle_, buffer, static_cast<DWORD>(count), &written, nullptr)) return 0;
  return static_cast<std::int32_t>(written);
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  const DWORD method = origin == TSeekOrigin::soBeginning ? FILE_BEGIN
                       : origin == TSeekOrigin::soCurrent ? FILE_CURRENT
                                                          : FILE_END;
  LARGE_INTEGER distance, result;
  distance.QuadPart = offset;
  // On failure -1 is returned and the pointer stays where it was.
  if (!SetFilePointerEx(handle_, distance, &result, method)) return -1;
  return result.QuadPart;
}

void TFileStream::Flush() {
  if (!FlushFileBuffers(handle_)) throw EWriteError("Stream write error");
}

void TFileStream::SetSize(std::int64_t size) {
  // SetEndOfFile cuts at the file pointer, so the pointer is first moved to size. A seek that
  // lands anywhere else counts as failure and raises with the system's last error.
  const std::int64_t position = Seek(0, TSeekOrigin::soCurrent);
  if (size < 0 || Seek(size, TSeekOrigin::soBeginning) != size || !SetEndOfFile(handle_))
    RaiseLastOSError(GetLastError());
  // The old position comes back, clamped to the new size: a position of 100 with size 40 becomes
  // 40, while a position of 10 stays 10.
  Seek(position < size ? position : size, TSeekOrigin::soBeginning);
}

}  // namespace fw

#endif
