/*
 * Implements the folder edit's text rules as plain string functions; every file-system check comes
 * in as a callback, so none of them needs a window or a disk.
 */
#include "setupkit/dir_edit_text.h"

#include "setupkit/file_util.h"
#include "setupkit/sk_utils.h"

namespace setupkit {

std::string BrowseStartFolder(const std::string& text, const std::string& initialDir, const TPathTest& folderExists) {
  std::string start = text;
  // An empty text falls back to initialDir, and an empty initialDir to the root.
  if (start.empty()) start = initialDir.empty() ? "\\" : initialDir;
  // The check runs after the fallback, so a missing initialDir also ends at the root rather than
  // at the text.
  if (!folderExists(start)) start = "\\";
  return start;
}

std::string JoinFolderText(const std::string& text, const std::string& folder, bool multipleDirs) {
  // Without multipleDirs the chosen folder replaces the whole text.
  if (text.empty() || !multipleDirs) return folder;
  return text + ";" + folder;
}

std::string DroppedFolder(const std::string& path, const TPathTest& fileExists) {
  return fileExists(path) ? ExtractFilePath(path) : path;
}

std::string ConvertFolderList(const std::string& text, bool multipleDirs,
                              const std::function<std::string(const std::string&)>& convert) {
  if (!multipleDirs) return convert(text);
  std::string result;
  int32_t pos = 1;
  while (pos <= static_cast<int32_t>(text.size())) {
    const std::string c = convert(ExtractDelimited(text, pos, TCharSet(";")));
    // A ";" goes in only between two non-empty pieces, so an empty first part leaves no leading
    // separator and "a;;b" keeps one.
    if (!result.empty() && !c.empty()) result += ";";
    result += c;
  }
  return result;
}

std::wstring FirstLineOf(std::wstring_view text) {
  // find_first_of gives npos when there is no break, and substr(0, npos) keeps the whole text.
  return std::wstring(text.substr(0, text.find_first_of(L"\r\n")));
}

}  // namespace setupkit
