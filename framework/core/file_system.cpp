/*
 * Wraps the platform's file calls behind one interface: existence, deletion, renaming, absolute
 * names, link following and one identity text per file. FileIdentity builds on the others. It
 * makes the name absolute with ExpandFileName, then resolves it to the one spelling the system
 * reaches: FinalPathOf or LongPathOf on Windows, FileBehindLinks and realpath natively. For a name
 * no file has yet, it resolves the folder and appends the last component. The Windows helpers
 * share PathFrom to size the buffer for the system's path queries. Relative names depend on the
 * current folder at the moment of each call.
 */
#include "framework/core/file_system.h"

#if defined(_WIN32)
#include <windows.h>

#include "framework/core/win_handle.h"
#else
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#endif

namespace fw {

// A folder gives false on both platforms, and so does any failed query, whether for a missing name
// or any other reason.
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

#if defined(_WIN32)

namespace {

// What one of the system's path queries writes, or empty when it fails.
template <typename Query>
std::string PathFrom(Query query) {
  // The queries return the length without the terminator when the text fits, and the size they
  // need when it does not, so n < size means done. Example: a 300-character path against MAX_PATH
  // returns 301, so the next try uses 302 and gets 300.
  DWORD size = MAX_PATH;
  for (int tries = 0; tries < 3; ++tries) {
    std::string out(size, '\0');
    const DWORD n = query(out.data(), size);
    if (n == 0) return std::string();
    if (n < size) {
      out.resize(n);
      return out;
    }
    size = n + 1;
  }
  return std::string();
}

std::string LongPathOf(const std::string& path) {
  return PathFrom([&](char* out, DWORD size) { return GetLongPathNameA(path.c_str(), out, size); });
}

// The path the system reached when it opened the file or folder: links and
// junctions resolved. Older systems lack the query: empty there, as for a
// name nothing holds.
std::string FinalPathOf(const std::string& path) {
  using FinalPathQuery = DWORD(WINAPI*)(HANDLE, LPSTR, DWORD, DWORD);
  const HMODULE kernel = GetModuleHandleA("kernel32.dll");
  const auto query =
      kernel == nullptr ? nullptr
                        : reinterpret_cast<FinalPathQuery>(
                              reinterpret_cast<void*>(GetProcAddress(kernel, "GetFinalPathNameByHandleA")));
  if (query == nullptr) return std::string();
  // Access 0 with every share mode opens the object without reading it or blocking others.
  // FILE_FLAG_BACKUP_SEMANTICS lets the same call open a folder, which ResolvedPathOf needs for
  // the folder of a file not yet created.
  const TWinHandle file(CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file) return std::string();
  // The UNC test must come before the plain one because both start with \\?\. "\\?\UNC\srv\a"
  // drops seven characters to "\srv\a" and regains a backslash as "\\srv\a"; "\\?\C:\a" drops four
  // to "C:\a".
  std::string final = PathFrom([&](char* out, DWORD size) { return query(file.Get(), out, size, 0); });
  // "\\?\C:\..." and "\\?\UNC\server\...": the names every other query gives.
  if (final.rfind("\\\\?\\UNC\\", 0) == 0) return "\\" + final.substr(7);
  if (final.rfind("\\\\?\\", 0) == 0) return final.substr(4);
  return final;
}

// The path of an existing file or folder in one spelling, whatever name
// reached it; empty when nothing holds the name.
std::string ResolvedPathOf(const std::string& full) {
  std::string resolved = FinalPathOf(full);
  // LongPathOf expands short names but follows no links. Like FinalPathOf, it gives empty for a
  // name no file holds.
  return resolved.empty() ? LongPathOf(full) : resolved;
}

}  // namespace

std::string ExpandFileName(const std::string& fileName) {
  // GetFullPathNameA resolves "." and ".." against the current folder from the text alone; if the
  // query fails, the name comes back unchanged.
  if (fileName.empty()) return fileName;
  const std::string full =
      PathFrom([&](char* out, DWORD size) { return GetFullPathNameA(fileName.c_str(), size, out, nullptr); });
  return full.empty() ? fileName : full;
}

std::string FileBehindLinks(const std::string& fileName) {
  // A folder, or a name no file has (a link that leads nowhere included),
  // is written as named.
  if (!FileExists(fileName)) return fileName;
  const std::string file = FinalPathOf(fileName);
  return file.empty() ? fileName : file;
}

std::string FileIdentity(const std::string& fileName) {
  if (fileName.empty()) return fileName;
  const std::string full = ExpandFileName(fileName);
  std::string identity = ResolvedPathOf(full);
  // Nothing holds the full name, so the folder is resolved instead, cut with its trailing
  // delimiter so that a root such as "C:\" stays a folder. The last component is then appended.
  // Example: "C:\dir\new.dat", whose folder resolves to "C:\Dir", gives "C:\Dir\new.dat", the same
  // text the file will give once created.
  if (identity.empty()) {
    const std::size_t delimiter = full.find_last_of("\\/");
    const std::string folder =
        delimiter == std::string::npos ? std::string() : ResolvedPathOf(full.substr(0, delimiter + 1));
    identity = folder.empty() ? full : folder + (folder.back() == '\\' ? "" : "\\") + full.substr(delimiter + 1);
  }
  // One file whatever the case of its name, by the system's own rules.
  if (!identity.empty()) CharUpperBuffA(identity.data(), static_cast<DWORD>(identity.size()));
  return identity;
}

#else

namespace {

std::string RealPathOf(const std::string& path) {
  // With a null buffer, realpath allocates the result, and the unique_ptr releases it with free. A
  // name no file has gives empty.
  const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : std::string();
}

}  // namespace

std::string ExpandFileName(const std::string& fileName) {
  // A name starting with '/' is kept as it is, with "." and ".." left in place. Any other name
  // gets the current folder in front, with a '/' added only when the folder lacks one, as the root
  // "/" does not.
  if (fileName.empty() || fileName[0] == '/') return fileName;
  const std::unique_ptr<char, decltype(&std::free)> folder(::getcwd(nullptr, 0), &std::free);
  if (!folder) return fileName;
  std::string full(folder.get());
  if (full.empty() || full.back() != '/') full += '/';
  return full + fileName;
}

std::string FileBehindLinks(const std::string& fileName) {
  constexpr int kMaxLinks = 40;
  std::string path = fileName;
  for (int hops = 0; hops < kMaxLinks; ++hops) {
    struct stat info {};
    // lstat examines the link itself. A missing name or a non-link ends the walk with the current
    // path, so a dangling link yields the missing target it names.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    // st_size is the target's length; a link that reports 0 gets 255. The extra byte lets a result
    // that fills the whole buffer count as cut short, which gives empty.
    std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= link.size()) return std::string();
    link.resize(static_cast<std::size_t>(n));
    // A relative target counts from the link's own folder: "sub/chain.dat" holding "../link.dat"
    // becomes "sub/../link.dat".
    if (link[0] != '/') {
      const std::size_t slash = path.rfind('/');
      if (slash != std::string::npos) link = path.substr(0, slash + 1) + link;
    }
    path = link;
  }
  // Forty hops without reaching a non-link are taken as a loop.
  return std::string();
}

std::string FileIdentity(const std::string& fileName) {
  if (fileName.empty()) return fileName;
  const std::string full = ExpandFileName(fileName);
  const std::string file = FileBehindLinks(full);
  // Empty means the links looped or could not be read; the expanded name then serves as the
  // identity.
  if (file.empty()) return full;
  std::string identity = RealPathOf(file);
  if (!identity.empty()) return identity;
  const std::size_t slash = file.rfind('/');
  // There is no file at the end of the links, so the folder is resolved and the last name
  // appended. A slash at 0 means the file sits in the root, whose folder is "/" itself.
  const std::string folder = RealPathOf(slash == 0 ? std::string("/") : file.substr(0, slash));
  if (folder.empty()) return file;
  return folder + (folder.back() == '/' ? "" : "/") + file.substr(slash + 1);
}

#endif

std::string ChangeFileExt(std::string_view fileName, std::string_view extension) {
#if defined(_WIN32)
  const size_t i = fileName.find_last_of(".\\:");
#else
  const size_t i = fileName.find_last_of(".\\:/");
#endif
  std::string result(fileName);
  // Only when the last of the delimiters found is a dot is the old extension cut. In
  // "C:\Data.dir\table" the '\' comes after the dot, so ".bak" is appended; "table.tar.gz" loses
  // only ".gz".
  if (i != std::string_view::npos && fileName[i] == '.') result.resize(i);
  result += extension;
  return result;
}

}  // namespace fw
