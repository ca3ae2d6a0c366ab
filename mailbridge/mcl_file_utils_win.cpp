#include <windows.h>

#include <vector>

#include "mailbridge/mcl_file_utils.h"

namespace mailbridge {

namespace {

// Keeps the critical-error boxes off for a search and restores the previous
// error mode when it ends, however it ends.
class QuietErrorMode {
 public:
  QuietErrorMode() : previous_(SetErrorMode(SEM_FAILCRITICALERRORS)) {}
  ~QuietErrorMode() { SetErrorMode(previous_); }
  QuietErrorMode(const QuietErrorMode&) = delete;
  QuietErrorMode& operator=(const QuietErrorMode&) = delete;

 private:
  UINT previous_;
};

// Finds the first directory entry matching name; false when none does.
bool FindFirstEntry(const std::string& name, WIN32_FIND_DATAA& data) {
  QuietErrorMode quiet;
  HANDLE find = FindFirstFileA(name.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  FindClose(find);
  return true;
}

}  // namespace

std::int32_t FoundFileSize(const std::string& name) {
  WIN32_FIND_DATAA data;
  if (!FindFirstEntry(name, data)) return -1;
  return static_cast<std::int32_t>(data.nFileSizeLow);
}

bool FileOrFolderFound(const std::string& name) {
  WIN32_FIND_DATAA data;
  return FindFirstEntry(name, data);
}

std::string FreeNumberedFileName(const std::string& base, const std::string& extension,
                                 const std::string& word) {
  return FreeNumberedFileName(base, extension, word,
                              [](const std::string& name) { return FileOrFolderFound(name); });
}

std::string ReadModuleFileName(HMODULE module) {
  // One byte beyond MAX_PATH and a zeroed buffer: older systems leave a
  // truncated name without its terminator.
  char buffer[MAX_PATH + 1] = {};
  DWORD length = GetModuleFileNameA(module, buffer, MAX_PATH);
  if (length > MAX_PATH) length = MAX_PATH;
  return std::string(buffer, length);
}

bool ReadFixedVersionInfo(const std::string& fileName, VS_FIXEDFILEINFO& info) {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(fileName.c_str(), &handle);
  if (size == 0) return false;
  std::vector<char> block(size);
  if (!GetFileVersionInfoA(fileName.c_str(), 0, size, block.data())) return false;
  void* root = nullptr;
  UINT rootLength = 0;
  char rootPath[] = "\\";
  if (!VerQueryValueA(block.data(), rootPath, &root, &rootLength)) return false;
  if (rootLength != sizeof(VS_FIXEDFILEINFO) || root == nullptr) return false;
  info = *static_cast<const VS_FIXEDFILEINFO*>(root);
  return true;
}

std::string ExpandFileName(const std::string& name) {
  // Through the wide call: the ANSI one stops at MAX_PATH, while a relative
  // name may well lead past it from a deep current folder.
  const int wideLength = MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
  if (wideLength <= 0) return std::string();
  std::wstring wide(static_cast<size_t>(wideLength), L'\0');
  MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), wide.data(), wideLength);
  const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return std::string();
  std::wstring full(needed + 1, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return std::string();
  BOOL lossy = FALSE;
  const int narrowLength = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, full.data(), static_cast<int>(length),
                                               nullptr, 0, nullptr, &lossy);
  if (narrowLength <= 0 || lossy) return std::string();
  std::string result(static_cast<size_t>(narrowLength), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, full.data(), static_cast<int>(length), result.data(),
                      narrowLength, nullptr, nullptr);
  return result;
}

}  // namespace mailbridge
