// A path in the system's temporary folder that belongs to this test process
// alone: two checkouts whose suites run at once never share one.
#pragma once

#include <filesystem>
#include <string>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace testing {

inline std::filesystem::path ProcessTempPath(const std::string& name) {
#ifdef _WIN32
  const long pid = static_cast<long>(_getpid());
#else
  const long pid = static_cast<long>(getpid());
#endif
  return std::filesystem::temp_directory_path() / (name + "_" + std::to_string(pid));
}

}  // namespace testing
