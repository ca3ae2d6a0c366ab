// Path and file routines of the mail bridge. Paths are Windows paths in the
// ANSI code page. The path text routines and the free-name search are
// portable; the routines that ask the file system or a module are Windows
// only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace mailbridge {

// The path followed by "\" unless it already ends in one; "" gives "\".
std::string EnsureTrailingBackslash(const std::string& path);

// The path without a final "\"; any other path unchanged. The code pages of
// this system are single-byte, so the last byte is the last character.
std::string DropTrailingBackslash(const std::string& path);

// Tells whether a file or folder of the given name exists.
using FileFoundTest = std::function<bool(const std::string& name)>;

// base + "." + extension when found() is false for it; else the first of
// base + word + n + "." + extension, n = 1, 2, 3 ..., that found() rejects.
std::string FreeNumberedFileName(const std::string& base, const std::string& extension,
                                 const std::string& word, const FileFoundTest& found);

#if defined(_WIN32)

// The size (low 32 bits) of the first directory entry matching name: files
// and folders of any attribute, wildcards allowed; -1 when nothing matches.
// The system's critical-error boxes are off during the search and the
// previous error mode is restored on every path. A file whose low 32 bits
// are all set also gives -1: ask FileOrFolderFound for presence.
std::int32_t FoundFileSize(const std::string& name);

// True when some directory entry (file or folder, any attribute, wildcards
// allowed) matches name. Decided by the match, never by the size.
bool FileOrFolderFound(const std::string& name);

// FreeNumberedFileName against the file system.
std::string FreeNumberedFileName(const std::string& base, const std::string& extension,
                                 const std::string& word);

// The module's full file name (at most 260 characters, MAX_PATH); the
// program's own for a null handle. Empty when the system cannot tell.
std::string ReadModuleFileName(HMODULE module);

// Copies the fixed part of fileName's version resource into info. False when
// the file has no version resource, it cannot be read, its root block cannot
// be queried or that block is not exactly sizeof(VS_FIXEDFILEINFO) long.
bool ReadFixedVersionInfo(const std::string& fileName, VS_FIXEDFILEINFO& info);

// The absolute form of a path, against the current folder, also past
// MAX_PATH; empty when the system cannot make one.
std::string ExpandFileName(const std::string& name);

#endif

}  // namespace mailbridge
