// Profile files read through the system's profile functions; the writes are
// shared with the native build (ini_file.cpp).
#include "framework/core/ini_file.h"

#if defined(_WIN32)

#include <windows.h>

#include <vector>

namespace fw {

std::string TIniFile::ReadString(const std::string& section, const std::string& ident,
                                 const std::string& defaultValue) const {
  // The system cuts a value to the buffer without saying so; a value that
  // fills the buffer may have been cut, so ask again with a larger one.
  DWORD size = 2048;
  for (;;) {
    std::vector<char> buffer(size);
    const DWORD n = GetPrivateProfileStringA(section.c_str(), ident.c_str(), defaultValue.c_str(),
                                             buffer.data(), size, fileName_.c_str());
    if (n + 1 < size || size >= (DWORD{1} << 28)) return std::string(buffer.data(), n);
    size *= 2;
  }
}

void TIniFile::ForgetCachedCopy() const {
  // The documented flush: the system writes back and drops its copy.
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, fileName_.c_str());
}

}  // namespace fw

#endif
