// Paths of the build tree as the Windows programs under test see them.
#pragma once

#include <string>

namespace testing {

// A Unix path ("/x/y") as Wine sees it ("Z:\x\y"); any other path is
// returned unchanged.
inline std::string WinePath(const std::string& path) {
  if (path.empty() || path[0] != '/') return path;
  std::string out = "Z:" + path;
  for (char& c : out) {
    if (c == '/') c = '\\';
  }
  return out;
}

}  // namespace testing
