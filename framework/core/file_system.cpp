#include "framework/core/file_system.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#endif

namespace fw {

bool FileExists(const std::string& fileName) {
#if defined(_WIN32)
  const DWORD attributes = GetFileAttributesA(fileName.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
#else
  struct stat info;
  return ::stat(fileName.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
#endif
}

bool RemoveFile(const std::string& fileName) {
#if defined(_WIN32)
  return DeleteFileA(fileName.c_str()) != 0;
#else
  return ::unlink(fileName.c_str()) == 0;
#endif
}

bool RenameFile(const std::string& oldName, const std::string& newName) {
#if defined(_WIN32)
  return MoveFileA(oldName.c_str(), newName.c_str()) != 0;
#else
  // The system's rename would replace an existing target; the platform's does not.
  struct stat info;
  if (::stat(newName.c_str(), &info) == 0) return false;
  return std::rename(oldName.c_str(), newName.c_str()) == 0;
#endif
}

std::string ChangeFileExt(std::string_view fileName, std::string_view extension) {
#if defined(_WIN32)
  const size_t i = fileName.find_last_of(".\\:");
#else
  const size_t i = fileName.find_last_of(".\\:/");
#endif
  std::string result(fileName);
  if (i != std::string_view::npos && fileName[i] == '.') result.resize(i);
  result += extension;
  return result;
}

}  // namespace fw
