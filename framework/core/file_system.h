// File names and the few file operations the table files need: existence,
// deletion and renaming, whose failures callers may ignore; which file a
// name reaches.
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

// The name made absolute from the current folder, as the system would take
// it now (on Windows with "." and ".." resolved as the system does).
// Empty for an empty name.
std::string ExpandFileName(const std::string& fileName);

// The file a name leads to: symbolic links followed, a relative one from
// the folder that holds it. Empty when the links lead nowhere a file can be
// (a loop, a link that cannot be read). On Windows the full name the system
// reaches for an existing file, links resolved; the name itself for a name
// no file has, or where the system cannot tell (before Vista).
std::string FileBehindLinks(const std::string& fileName);

// A text that two names give alike exactly when they reach one file, as the
// current folder stands now: links, "." and ".." resolved, and on Windows
// the system's case rules and short names applied. A name no file has yet
// is taken within its folder's identity, so that the file it will create
// gives the same text. Empty for an empty name.
std::string FileIdentity(const std::string& fileName);

// The name with its extension (from the last '.' after the last path
// delimiter) replaced by `extension`, which includes its dot; a name without
// an extension gets it appended. ChangeFileExt("a\\b.csv", ".$$$") gives
// "a\\b.$$$".
std::string ChangeFileExt(std::string_view fileName, std::string_view extension);

}  // namespace fw
