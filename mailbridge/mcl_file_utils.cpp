/*
 * Portable path text helpers add or drop one final backslash and find a free numbered file name
 * through an existence test supplied by the caller.
 */
#include "mailbridge/mcl_file_utils.h"

namespace mailbridge {

std::string EnsureTrailingBackslash(const std::string& path) {
  if (!path.empty() && path.back() == '\\') return path;
  return path + '\\';
}

std::string DropTrailingBackslash(const std::string& path) {
  if (!path.empty() && path.back() == '\\') return path.substr(0, path.size() - 1);
  return path;
}

std::string FreeNumberedFileName(const std::string& base, const std::string& extension,
                                 const std::string& word, const FileFoundTest& found) {
  std::string name = base + "." + extension;
  // Stops at the first name that found() rejects. For example, with base.htm and baseTemp1.htm
  // both present, the result is baseTemp2.htm.
  for (unsigned long n = 1; found(name); ++n)
    name = base + word + std::to_string(n) + "." + extension;
  return name;
}

}  // namespace mailbridge
