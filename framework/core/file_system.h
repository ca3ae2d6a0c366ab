// File names and the few file operations the table files need: existence,
// deletion and renaming, whose failures callers may ignore.
#pragma once

#include <string>
#include <string_view>

namespace fw {

// True when a file (not a folder) of that name exists.
bool FileExists(const std::string& fileName);
// Deletes the file; false when it could not be deleted (or was missing).
bool RemoveFile(const std::string& fileName);
// Renames (moves) the file; false when that failed, for instance because
// the new name exists.
bool RenameFile(const std::string& oldName, const std::string& newName);

// The name with its extension (from the last '.' after the last path
// delimiter) replaced by `extension`, which includes its dot; a name without
// an extension gets it appended. ChangeFileExt("a\\b.csv", ".$$$") gives
// "a\\b.$$$".
std::string ChangeFileExt(std::string_view fileName, std::string_view extension);

}  // namespace fw
