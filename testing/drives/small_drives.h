// The small drives of the Windows tests (see small-drives): their folders as
// Wine sees them, and the full drive filled up for the life of an object.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "testing/wine_path.h"

namespace testing::drives {

// With a trailing backslash.
inline std::string FullDrive() { return WinePath(MCL_SMALL_DRIVES_DIR "/full") + "\\"; }
inline std::string ReadOnlyDrive() { return WinePath(MCL_SMALL_DRIVES_DIR "/readonly") + "\\"; }

// Whether the drives are there: mounting them needs rights that not every
// machine gives; tests skip without them.
inline bool Available() {
  return GetFileAttributesA((FullDrive() + ".small-drive").c_str()) != INVALID_FILE_ATTRIBUTES;
}
#define SKIP_WITHOUT_SMALL_DRIVES() \
  if (!::testing::drives::Available()) GTEST_SKIP() << "no small drives: mounting a tmpfs needs root and mount rights"

// A vamblo.ini of exactly `size` bytes: ClientType 2, then the user's own
// notes, then "Konec=1". The drive keeps files in whole pages, so only a
// file that ends on a page boundary has no room left in its last page.
// REQUIRES: size leaves room for the lines named.
inline std::string NotesFile(std::size_t size) {
  const std::string head = "[MAIN]\r\nClientType=2\r\n";
  const std::string tail = "Konec=1\r\n";
  std::string notes;
  for (int i = 0; head.size() + notes.size() + 40 + tail.size() < size; ++i)
    notes += "; moje poznámka " + std::to_string(i) + "\r\n";
  notes += ";" + std::string(size - head.size() - notes.size() - tail.size() - 3, '-') + "\r\n";
  return head + notes + tail;
}

// Takes every byte the full drive has left into a file of its own, so that
// the next write that grows anything fails; gives the room back when it goes.
class TFilledDrive {
 public:
  TFilledDrive() : path_(FullDrive() + "filler.bin") {
    HANDLE file = CreateFileA(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    const std::vector<char> block(1 << 16, 'f');
    // Ever smaller writes, down to one byte, until the drive takes no more.
    for (DWORD size = static_cast<DWORD>(block.size()); size > 0; size /= 2) {
      DWORD written = 0;
      while (WriteFile(file, block.data(), size, &written, nullptr) && written == size) {
      }
    }
    CloseHandle(file);
  }
  ~TFilledDrive() { DeleteFileA(path_.c_str()); }
  TFilledDrive(const TFilledDrive&) = delete;
  TFilledDrive& operator=(const TFilledDrive&) = delete;

 private:
  std::string path_;
};

}  // namespace testing::drives
