// The symbolic links of the Windows tests (see file-links): their folders
// as Wine sees them, and the bytes of a file read and written by name.
#pragma once

#include <windows.h>

#include <string>

#include "testing/wine_path.h"

namespace testing::links {

// The folder made for `suite`, with a trailing backslash: real.bin holds
// "old" and link.bin is a symbolic link to it.
inline std::string LinkFolder(const std::string& suite) {
  return WinePath(MCL_FILE_LINKS_DIR "/" + suite) + "\\";
}

// Whether the links are there: not every machine allows them; tests skip
// without them.
inline bool Available() {
  return GetFileAttributesA(WinePath(MCL_FILE_LINKS_DIR "/.links").c_str()) != INVALID_FILE_ATTRIBUTES;
}
#define SKIP_WITHOUT_FILE_LINKS() \
  if (!::testing::links::Available()) GTEST_SKIP() << "no symbolic links: this machine made none for the test"

inline std::string ReadBytes(const std::string& file) {
  HANDLE h = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "<missing>";
  std::string data;
  char buf[4096];
  DWORD got = 0;
  while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) data.append(buf, got);
  CloseHandle(h);
  return data;
}

// Writes over the file in place, as a program that knows nothing of links.
inline bool WriteBytes(const std::string& file, const std::string& data) {
  HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD done = 0;
  const bool ok = WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &done, nullptr) && done == data.size();
  CloseHandle(h);
  return ok;
}

}  // namespace testing::links
