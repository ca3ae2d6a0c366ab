// Path texts of the kit: 8-bit paths in the system code page with "\" as the
// delimiter, compared exactly. Nothing here touches the disk; the routines
// that ask the file system are in file_util_win.h, and the path walks take
// their lookups as arguments so that they can be tried anywhere.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace setupkit {

// Empty stays empty; a text ending in ":" or "\" is unchanged; a single letter
// A-Z (either case) is a drive and gets ":\"; any other text gets "\".
std::string WithTrailingBackslash(std::string_view folder);

// Removes one final "\" when the text is longer than one character, unless the
// text is exactly a drive root (a letter, ":" and "\").
std::string WithoutTrailingBackslash(std::string_view folder);

// The folder part of a path: everything up to and including its last "\" or
// ":"; empty when it has neither.
std::string ExtractFilePath(std::string_view path);

// The file-name part of a path: everything after its last "\" or ":".
std::string ExtractFileName(std::string_view path);

// Creates the folder `dir` and every missing parent, through two services:
// `isFolder` tells whether a folder exists, `makeFolder` creates one (its
// failure is not reported; the caller finds out when it uses the folder).
// Stops at texts shorter than three characters and at drive roots.
void CreateFolderPathWith(std::string_view dir, const std::function<bool(const std::string&)>& isFolder,
                          const std::function<void(const std::string&)>& makeFolder);

// Rebuilds a path element by element, each looked up by `item` with the path
// up to and including it; the first element ("C:", or empty for "\x") is kept
// as given. An element that `item` does not find (empty answer), that holds
// wildcards, or that is "." or "..", stays as given, so the path never loses
// an element nor changes what it points to.
std::string ConvertPathElements(std::string_view path,
                                const std::function<std::string(const std::string&)>& item);

}  // namespace setupkit
