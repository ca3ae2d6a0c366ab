// A file opened as a stream, with the platform's open modes and share modes.
#pragma once

#include <cstdint>
#include <string>

#include "framework/core/streams.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace fw {

// Open modes: one access mode, or'ed with one share mode. fmCreate makes the
// file anew (an existing one is emptied), open for reading and writing.
// fmCreateNew makes a file only where nothing holds the name yet (not even a
// link), so a file of someone else's is never opened by it.
inline constexpr std::uint16_t fmCreate = 0xFF00;
inline constexpr std::uint16_t fmCreateNew = 0xFE00;
inline constexpr std::uint16_t fmOpenRead = 0x0000;
inline constexpr std::uint16_t fmOpenWrite = 0x0001;
inline constexpr std::uint16_t fmOpenReadWrite = 0x0002;
inline constexpr std::uint16_t fmShareCompat = 0x0000;     // as exclusive
inline constexpr std::uint16_t fmShareExclusive = 0x0010;
inline constexpr std::uint16_t fmShareDenyWrite = 0x0020;
inline constexpr std::uint16_t fmShareDenyRead = 0x0030;
inline constexpr std::uint16_t fmShareDenyNone = 0x0040;

class TFileStream : public TStream {
 public:
  // Opens or creates the file. A file that cannot be opened raises
  // EFOpenError "Cannot open file <name>"; one that cannot be created
  // EFCreateError "Cannot create file <name>". Share modes are kept by the
  // Windows build; natively other openers are not kept out.
  TFileStream(const std::string& fileName, std::uint16_t mode);
  ~TFileStream() override;

  const std::string& FileName() const { return fileName_; }

  // 0 at the end of the file; a read the system refuses raises EReadError
  // "Stream read error".
  std::int32_t Read(void* buffer, std::int32_t count) override;
  std::int32_t Write(const void* buffer, std::int32_t count) override;
  // A position before the start leaves the position unchanged and returns -1.
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  // A failure raises EOSError.
  void SetSize(std::int64_t size) override;
  // Has the system put everything written on the drive; a failure (a full
  // drive noticed only now, say) raises EWriteError "Stream write error".
  void Flush();

 private:
  std::string fileName_;
#if defined(_WIN32)
  HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
  int handle_ = -1;
#endif
};

}  // namespace fw
