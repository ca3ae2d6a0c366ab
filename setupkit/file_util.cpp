/*
 * Text-only helpers for "\"-delimited paths: they add or drop a final "\", split a path at its
 * last "\" or ":", and run two walks that get their disk lookups as callbacks.
 * CreateFolderPathWith climbs to the first existing folder or root and creates the rest on the way
 * back down. ConvertPathElements rewrites elements starting from the right end.
 */
#include "setupkit/file_util.h"

namespace setupkit {

namespace {
bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
}  // namespace

std::string WithTrailingBackslash(std::string_view folder) {
  std::string s(folder);
  if (s.empty() || s.back() == ':' || s.back() == '\\') return s;
  // A lone letter is taken as a drive, so "C" becomes "C:\" while "1" becomes "1\".
  if (s.size() == 1 && IsDriveLetter(s[0])) return s + ":\\";
  return s + "\\";
}

std::string WithoutTrailingBackslash(std::string_view folder) {
  std::string s(folder);
  const bool driveRoot = s.size() == 3 && IsDriveLetter(s[0]) && s[1] == ':' && s[2] == '\\';
  if (s.size() > 1 && s.back() == '\\' && !driveRoot) s.pop_back();
  return s;
}

std::string ExtractFilePath(std::string_view path) {
  const size_t p = path.find_last_of("\\:");
  return p == std::string_view::npos ? std::string() : std::string(path.substr(0, p + 1));
}

std::string ExtractFileName(std::string_view path) {
  const size_t p = path.find_last_of("\\:");
  return std::string(p == std::string_view::npos ? path : path.substr(p + 1));
}

void CreateFolderPathWith(std::string_view dir, const std::function<bool(const std::string&)>& isFolder,
                          const std::function<void(const std::string&)>& makeFolder) {
  if (dir.empty()) return;
  std::string d(dir);
  if (d.back() == '\\') d.pop_back();
  // Texts under three characters, such as the "C:" left from "C:\", end the climb and are never
  // made.
  if (d.size() < 3 || isFolder(d)) return;
  const std::string parent = WithoutTrailingBackslash(ExtractFilePath(d));
  // A drive root, or a text whose parent is itself, ends the climb.
  if (ExtractFilePath(d) == d || parent == d) return;
  // The parent is made before d, so "C:\A\B" with nothing existing makes "C:\A" and then "C:\A\B".
  CreateFolderPathWith(parent, isFolder, makeFolder);
  makeFolder(d);
}

std::string ConvertPathElements(std::string_view path,
                                const std::function<std::string(const std::string&)>& item) {
  std::string result;
  std::string rest(path);
  for (size_t p = rest.rfind('\\'); p != std::string::npos; p = rest.rfind('\\')) {
    const std::string given = rest.substr(p + 1);
    // A wildcard would name some other entry, and a search for "." or ".."
    // names the folder they stand for: neither is looked up.
    std::string found;
    // Each lookup gets rest, which is the path up to and including the element, and an empty
    // answer keeps the element's given text.
    if (given.find_first_of("*?") == std::string::npos && given != "." && given != "..") found = item(rest);
    result = "\\" + (found.empty() ? given : found) + result;
    rest.resize(p);
  }
  return rest + result;
}

}  // namespace setupkit
