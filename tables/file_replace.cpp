// The one-step file replace the persistent file relies on.
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <cstdio>
#endif

namespace tables {

bool ReplaceFileWith(const std::string& temp, const std::string& target) {
#if defined(_WIN32)
  return MoveFileExA(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
  return std::rename(temp.c_str(), target.c_str()) == 0;
#endif
}

}  // namespace tables
